#pragma once
// Operations that scene controls call by name: "Component.operation" with an optional argument.

#include <functional>
#include <string>
#include <variant>

namespace platform {

class Component;

/// The optional argument of a bound operation.
using OperationArg = std::variant<std::monostate, int, float, bool, std::string>;

/// Which argument an operation takes.
enum class ArgKind { None, Int, Float, Bool, String };

/// Name of an argument kind, for messages ("int", "none", ...).
const char* argKindName(ArgKind kind);
/// The kind of a given argument value.
ArgKind argKindOf(const OperationArg& arg);

/// A registered operation of a component type.
struct Operation {
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OperationArg&)> invoke;
};

}  // namespace platform

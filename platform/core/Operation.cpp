#include "platform/core/Operation.h"

namespace platform {

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::String:
      return "string";
  }
  return "none";
}

ArgKind argKindOf(const OperationArg& arg) {
  return static_cast<ArgKind>(arg.index());
}

}  // namespace platform

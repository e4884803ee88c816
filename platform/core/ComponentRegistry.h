#pragma once
// Component types by name: how to create one, read and write its fields, copy it, and the
// operations that scene bindings may call on it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Operation.h"

namespace platform {

/// Everything the engine knows about one component type.
struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  /// Fills fields from a JSON object (unknown keys are errors).
  std::function<void(Component&, const Json&, ReadContext&)> read;
  /// All fields as a JSON object.
  std::function<Json(Component&)> write;
  /// Copies fields from an original of the same type, then re-points references through `remap`.
  std::function<void(const Component&, Component&)> copy;
  std::function<void(Component&, const RefRemap&)> remap;
  /// True when `component` is of this type (or derived from it).
  std::function<bool(const Component&)> matches;
  std::map<std::string, Operation> operations;
};

/// Calls member functions of a few argument shapes as operations.
template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}

  /// Registers `T::method` under `name` (a method of T or of a base of T); the method takes
  /// nothing or one int, float, bool or string.
  template <class R, class C>
  ComponentTypeBuilder& operation(const std::string& name, R (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>, "an operation is a method of the component's class");
    Operation op;
    op.arg = ArgKind::None;
    op.invoke = [method](Component& c, const OperationArg&) { (static_cast<T&>(c).*method)(); };
    type_.operations[name] = std::move(op);
    return *this;
  }
  template <class R, class C, class A>
  ComponentTypeBuilder& operation(const std::string& name, R (C::*method)(A)) {
    static_assert(std::is_base_of_v<C, T>, "an operation is a method of the component's class");
    using Arg = std::decay_t<A>;
    Operation op;
    op.arg = kindOf<Arg>();
    op.invoke = [method](Component& c, const OperationArg& arg) {
      (static_cast<T&>(c).*method)(std::get<Arg>(arg));
    };
    type_.operations[name] = std::move(op);
    return *this;
  }

 private:
  template <class Arg>
  static constexpr ArgKind kindOf() {
    if constexpr (std::is_same_v<Arg, int>) return ArgKind::Int;
    if constexpr (std::is_same_v<Arg, float>) return ArgKind::Float;
    if constexpr (std::is_same_v<Arg, bool>) return ArgKind::Bool;
    if constexpr (std::is_same_v<Arg, std::string>) return ArgKind::String;
    static_assert(std::is_same_v<Arg, int> || std::is_same_v<Arg, float> ||
                      std::is_same_v<Arg, bool> || std::is_same_v<Arg, std::string>,
                  "operation arguments are int, float, bool or std::string");
    return ArgKind::None;
  }
  ComponentType& type_;
};

/// The process-wide table of component types.
class ComponentRegistry {
 public:
  static ComponentRegistry& instance();

  /// Registers T under `name` (idempotent); returns a builder for its operations.
  template <class T>
  ComponentTypeBuilder<T> add(const std::string& name) {
    ComponentType& type = types_[name];
    type.name = name;
    type.create = [this, name]() -> std::unique_ptr<Component> {
      auto c = std::make_unique<T>();
      stamp(*c, name);
      return c;
    };
    type.read = [](Component& c, const Json& json, ReadContext& context) {
      JsonFieldReader reader{json, context, {}};
      visitAll(static_cast<T&>(c), reader);
      reader.rejectUnknown("field");
      // A type whose fields bound each other or the memory they cost checks them once read.
      if constexpr (requires(const T& t) { t.checkFields(); })
        static_cast<const T&>(c).checkFields();
    };
    type.write = [](Component& c) {
      Json out = Json::object();
      JsonFieldWriter writer{out};
      visitAll(static_cast<T&>(c), writer);
      return out;
    };
    type.copy = [](const Component& from, Component& to) {
      CopyVisitor<T> copier{static_cast<const T&>(from), static_cast<T&>(to)};
      visitAll(static_cast<T&>(to), copier);
    };
    type.remap = [](Component& c, const RefRemap& map) {
      RemapVisitor visitor{map};
      visitAll(static_cast<T&>(c), visitor);
    };
    type.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    typeNames_[typeid(T).name()] = name;
    return ComponentTypeBuilder<T>(type);
  }

  /// The type registered under `name`, or nullptr.
  const ComponentType* find(const std::string& name) const;
  /// The type of a C++ component class, or nullptr when it was not registered.
  const ComponentType* findFor(const Component& component) const;
  /// Creates a component of a registered type, or nullptr.
  std::unique_ptr<Component> create(const std::string& name) const;
  /// Registered names in order.
  std::vector<std::string> names() const;

 private:
  template <class T, class V>
  static void visitAll(T& component, V& visitor) {
    if constexpr (std::is_base_of_v<Behaviour, T>) component.visitBase(visitor);
    component.visit(visitor);
  }
  void stamp(Component& component, const std::string& name);

  std::map<std::string, ComponentType> types_;
  std::map<std::string, std::string> typeNames_;
};

/// Registers the components of the core (Transform is built in).
void registerCoreComponents();

}  // namespace platform

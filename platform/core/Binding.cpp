#include "platform/core/Binding.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"

namespace platform {

namespace {

Component* findTyped(GameObject& object, const ComponentType& type) {
  for (const auto& c : object.components()) {
    if (!c->destroyRequested() && type.matches(*c)) return c.get();
  }
  return nullptr;
}

OperationArg readArg(const Json& v) {
  if (v.is_null()) return std::monostate{};
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return v.get<std::string>();
  throw FieldError("arg: expected an int, float, bool or string");
}

}  // namespace

bool OperationBinding::invoke() const {
  return invokeWith(std::monostate{});
}

bool OperationBinding::invokeWith(const OperationArg& controlValue) const {
  GameObject* object = target.get();
  if (!object || !componentType || !operation) return false;
  Component* component = findTyped(*object, *componentType);
  if (!component) return false;
  OperationArg value = arg;
  if (std::holds_alternative<std::monostate>(value)) value = controlValue;
  // Ints from a control feed float operations too.
  if (operation->arg == ArgKind::Float && std::holds_alternative<int>(value))
    value = static_cast<float>(std::get<int>(value));
  if (argKindOf(value) != operation->arg) {
    if (operation->arg != ArgKind::None) return false;
    value = std::monostate{};
  }
  operation->invoke(*component, value);
  return true;
}

void FieldCodec<OperationBinding>::read(const Json& v, OperationBinding& f, ReadContext& context) {
  if (!v.is_object())
    throw FieldError("expected {\"target\": ..., \"call\": \"Component.operation\"}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
      throw FieldError(it.key() + ": unknown binding key");
  }
  if (!v.contains("call") || !v["call"].is_string())
    throw FieldError("call: expected \"Component.operation\"");
  f.call = v["call"].get<std::string>();
  const size_t dot = f.call.find('.');
  if (dot == std::string::npos)
    throw FieldError("call: expected \"Component.operation\", got \"" + f.call + "\"");
  const std::string typeName = f.call.substr(0, dot);
  const std::string opName = f.call.substr(dot + 1);
  f.componentType = ComponentRegistry::instance().find(typeName);
  if (!f.componentType) throw FieldError("call: unknown component \"" + typeName + "\"");
  auto op = f.componentType->operations.find(opName);
  if (op == f.componentType->operations.end())
    throw FieldError("call: unknown operation \"" + f.call + "\"");
  f.operation = &op->second;
  f.arg = v.contains("arg") ? readArg(v["arg"]) : OperationArg{};
  if (f.operation->arg == ArgKind::Float && std::holds_alternative<int>(f.arg))
    f.arg = static_cast<float>(std::get<int>(f.arg));
  if (!std::holds_alternative<std::monostate>(f.arg) && argKindOf(f.arg) != f.operation->arg)
    throw FieldError(std::string("arg: \"") + f.call + "\" takes " + argKindName(f.operation->arg) +
                     ", got " + argKindName(argKindOf(f.arg)));
  GameObject* object = readObjectReference(v.value("target", Json()), context);
  if (!object) throw FieldError("target: a binding needs a target object");
  if (!findTyped(*object, *f.componentType))
    throw FieldError("target: \"" + objectPath(*object) + "\" has no " + typeName);
  f.target.reset(object);
}

Json FieldCodec<OperationBinding>::write(const OperationBinding& f) {
  Json out = Json::object();
  out["target"] = f.target ? Json(objectPath(*f.target.get())) : Json();
  out["call"] = f.call;
  std::visit(
      [&](const auto& value) {
        using V = std::decay_t<decltype(value)>;
        if constexpr (!std::is_same_v<V, std::monostate>) out["arg"] = value;
      },
      f.arg);
  return out;
}

}  // namespace platform

#include "platform/core/ComponentRegistry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Terrain.h"
#include "platform/core/Transform.h"

namespace platform {

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry registry;
  static bool coreRegistered = false;
  if (!coreRegistered) {
    coreRegistered = true;
    registry.add<Transform>("Transform");
    // Bindings may call "GameObject.setActive" on any object: the pseudo type matches its
    // transform.
    ComponentType& object = registry.types_["GameObject"];
    object.name = "GameObject";
    object.matches = [](const Component& c) {
      return dynamic_cast<const Transform*>(&c) != nullptr;
    };
    object.operations["setActive"] =
        Operation{ArgKind::Bool, [](Component& c, const OperationArg& arg) {
                    c.gameObject().setActive(std::get<bool>(arg));
                  }};
  }
  return registry;
}

void ComponentRegistry::stamp(Component& component, const std::string& name) {
  component.type_ = find(name);
}

const ComponentType* ComponentRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::findFor(const Component& component) const {
  auto it = typeNames_.find(typeid(component).name());
  return it == typeNames_.end() ? nullptr : find(it->second);
}

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) const {
  const ComponentType* type = find(name);
  return type ? type->create() : nullptr;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_)
    out.push_back(name);
  return out;
}

void registerCoreComponents() {
  ComponentRegistry::instance();
  registerTerrainComponent();
}

}  // namespace platform

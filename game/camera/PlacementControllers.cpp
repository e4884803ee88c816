#include "game/camera/PlacementControllers.h"

#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace game::placementControllers {

platform::Component* find(const platform::Scene& scene, std::string_view typeName) {
  const platform::ComponentType* type =
      platform::ComponentRegistry::instance().find(std::string(typeName));
  if (!type) return nullptr;
  for (const auto& object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyRequested()) continue;
    for (const auto& component : object->components()) {
      if (component->type() == type && !component->destroyRequested()) return component.get();
    }
  }
  return nullptr;
}

platform::Animator* animatorField(platform::Component& controller, const std::string& field) {
  const platform::ComponentType* type = controller.type();
  if (!type || !type->write) return nullptr;
  // A reference field is written as the path of its object within the scene.
  const platform::Json fields = type->write(controller);
  auto it = fields.find(field);
  if (it == fields.end() || !it->is_string()) return nullptr;
  platform::GameObject* object = controller.scene().findByPath(it->get<std::string>());
  return object ? object->getComponent<platform::Animator>() : nullptr;
}

}  // namespace game::placementControllers

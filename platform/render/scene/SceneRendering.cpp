#include "platform/render/scene/SceneRendering.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"

namespace platform {

const std::shared_ptr<const std::vector<MaterialSlot>>& defaultMaterials() {
  static const auto block = std::make_shared<const std::vector<MaterialSlot>>(1);
  return block;
}

const std::shared_ptr<const std::vector<Color>>& defaultOutlineColors() {
  static const auto block = std::make_shared<const std::vector<Color>>(std::vector<Color>{
      {1.0f, 0.15f, 0.1f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f}});
  return block;
}

Camera* Camera::main(const Scene& scene) {
  for (GameObject* object : scene.findWithTag("MainCamera")) {
    if (Camera* camera = object->getComponent<Camera>(); camera && camera->enabled()) return camera;
  }
  return nullptr;
}

void registerRenderSceneComponents() {
  auto& registry = ComponentRegistry::instance();
  registry.add<Camera>("Camera");
  registry.add<Light>("Light");
  registry.add<MeshRenderer>("MeshRenderer");
  registry.add<RenderSettings>("RenderSettings");
  registry.add<ModelOutline>("ModelOutline");
  registry.add<ContactShadow>("ContactShadow");
}

}  // namespace platform

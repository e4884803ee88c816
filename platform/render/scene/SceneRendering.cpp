#include "platform/render/scene/SceneRendering.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"

namespace platform {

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

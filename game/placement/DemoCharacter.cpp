#include "game/placement/DemoCharacter.h"

#include "game/placement/GridBuilder.h"
#include "game/placement/UnitActivation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

using platform::GameObject;

GameObject& DemoCharacter::newTile(platform::Scene& scene, const GameObject& indicator,
                                   const platform::Color& color, bool eraseCursor) {
  GameObject& tile = scene.instantiate(indicator);
  tile.transform().localScale = {2.0f, 0.1f, 2.0f};
  paint(tile, color);
  if (eraseCursor && tile.transform().childCount() > 0)
    scene.destroy(&tile.transform().child(0)->gameObject());
  return tile;
}

GameObject& DemoCharacter::make(platform::Scene& scene, const GameObject& unitTemplate,
                                float alpha) {
  GameObject& demo = scene.instantiate(unitTemplate);
  demo.name = kName;
  demo.setTag("Untagged");
  UnitActivation::disableUnit(demo);
  for (auto* renderer : demo.getComponentsInChildren<platform::MeshRenderer>(true)) {
    for (platform::MaterialSlot& material : renderer->materials.edit()) {
      const platform::Color c = material.color;
      material.shader = GridBuilder::kUnlitShader;
      material.color = {c.r, c.g, c.b, (c.r + c.g + c.b) / 3.0f * alpha};
    }
  }
  return demo;
}

void DemoCharacter::attachTile(GameObject& demo, GameObject& tile) {
  tile.transform().setParent(&demo.transform(), false);
}

void DemoCharacter::paint(GameObject& root, const platform::Color& color) {
  for (auto* renderer : root.getComponentsInChildren<platform::MeshRenderer>(true)) {
    platform::MaterialSlot& material = renderer->material();
    material.shader = GridBuilder::kUnlitShader;
    material.color = color;
  }
}

void DemoCharacter::paintTile(GameObject& demo, const platform::Color& color) {
  for (platform::Transform* child : demo.transform().children()) {
    if (child->gameObject().name == kTileName) paint(child->gameObject(), color);
  }
}

void DemoCharacter::updateRotation(GameObject& unit, int yawDegrees) {
  platform::Transform& t = unit.transform();
  const platform::Vec3 current = t.localEulerAngles();
  t.setLocalEulerAngles({current.x, static_cast<float>(yawDegrees), current.z});
}

void DemoCharacter::keepIdle(GameObject& demo) {
  if (!demo.activeInHierarchy()) return;
  const auto* own = demo.getComponent<platform::Animator>();
  if (!own || !own->getBool("Start")) return;
  for (auto* animator : demo.getComponentsInChildren<platform::Animator>(true))
    animator->setBool("Start", false);
}

}  // namespace game

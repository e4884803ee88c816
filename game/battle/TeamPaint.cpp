#include "game/battle/TeamPaint.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

bool TeamPaint::isTeamPart(const platform::MeshRenderer& renderer) {
  return renderer.label.str().rfind("Team", 0) == 0;
}

void TeamPaint::repaint() {
  const std::string& tag = gameObject().tag();
  const platform::Color color = tag == "Enemy" ? enemyColor : knightColor;
  for (auto* renderer : gameObject().getComponentsInChildren<platform::MeshRenderer>(true)) {
    if (!isTeamPart(*renderer)) continue;
    std::vector<platform::MaterialSlot> painted = renderer->materials.items();
    for (auto& material : painted) {
      // Keep the alpha the material has (the demo character is drawn translucent).
      material.color = {color.r, color.g, color.b, material.color.a};
    }
    if (painted == renderer->materials.items()) continue;
    // Every unit of a side shares one painted block per part look, not one each.
    renderer->materials.intern(std::move(painted));
  }
}

}  // namespace game

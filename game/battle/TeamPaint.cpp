#include "game/battle/TeamPaint.h"

#include "platform/core/GameObject.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

void TeamPaint::repaint() {
  const std::string& tag = gameObject().tag();
  const platform::Color color = tag == "Enemy" ? enemyColor : knightColor;
  for (auto* renderer : gameObject().getComponentsInChildren<platform::MeshRenderer>(true)) {
    if (renderer->gameObject().name.rfind("Team", 0) != 0) continue;
    for (auto& material : renderer->materials) {
      // Keep the alpha the material has (the demo character is drawn translucent).
      material.color = {color.r, color.g, color.b, material.color.a};
    }
  }
}

}  // namespace game

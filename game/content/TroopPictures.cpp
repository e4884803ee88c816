#include "game/content/TroopPictures.h"

#include <algorithm>
#include <map>
#include <utility>

#include "game/battle/BattleSetup.h"
#include "game/battle/TeamPaint.h"
#include "game/placement/PlacementCore.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderPreview.h"

namespace game {

std::shared_ptr<platform::ui::Sprite> TroopPictures::pictureOf(
    const platform::GameObject& unitTemplate, int size) {
  static std::map<std::pair<const platform::GameObject*, int>,
                  std::shared_ptr<platform::ui::Sprite>>
      pictures;
  const auto key = std::make_pair(&unitTemplate, size);
  if (auto it = pictures.find(key); it != pictures.end()) return it->second;
  // A copy in a scene of its own, painted in the player's colours; the template stays untouched.
  // Marked as a library, the copy is never woken: no agent, sound or animation starts.
  platform::Scene studio{"Troop picture"};
  studio.markAsPrefabLibrary();
  platform::GameObject& model = studio.instantiate(unitTemplate);
  setSide(model, "Knight");
  if (TeamPaint* paint = model.getComponent<TeamPaint>()) paint->repaint();
  platform::PreviewOptions options;
  options.yawDegrees = 35.0f;
  options.pitchDegrees = 15.0f;
  // The unit fills the middle 62 % of the picture's height, between the level and cost badges
  // laid across the top and bottom of the troop buttons (panel and shop); the rest stays
  // transparent.
  const int band = std::max(static_cast<int>(static_cast<float>(size) * 0.62f), 1);
  platform::Image unit = platform::renderPreview(model, {size, band}, options);
  if (unit.empty()) return nullptr;
  platform::ui::SpritePixels pixels;
  pixels.width = size;
  pixels.height = size;
  pixels.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  const int top = (size - band) / 2;
  for (int y = 0; y < unit.height; ++y)
    for (int x = 0; x < unit.width; ++x) {
      const glm::u8vec4 c = unit.pixel(x, y);
      const size_t at =
          (static_cast<size_t>(top + y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
      for (int k = 0; k < 4; ++k)
        pixels.rgba[at + static_cast<size_t>(k)] = c[k];
    }
  auto picture = platform::ui::makeSprite(unitTemplate.name + " picture", std::move(pixels));
  if (picture) pictures.emplace(key, picture);
  return picture;
}

void TroopPictures::fill(std::vector<Troop>& troops, int size) {
  for (Troop& troop : troops) {
    if (troop.buttonImage) continue;
    if (const platform::GameObject* unit = troop.deployableTroops.get())
      troop.buttonImage = pictureOf(*unit, size);
  }
}

void TroopPictures::awake() {
  // Before the controllers' start builds the troop buttons.
  if (PlacementCore* placement = scene().findObjectOfType<PlacementCore>())
    fill(placement->troops, size);
}

void registerContentComponents() {
  platform::ComponentRegistry::instance().add<TroopPictures>("TroopPictures");
}

}  // namespace game

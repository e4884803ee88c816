#pragma once
// The troop panel's parts shared by the placement controllers: a troop button (picture, outline,
// level and cost labels, lock icon), the outline of the selected troop, the stats labels of a
// troop at its level, and the colours of the two view buttons.

#include <string>
#include <vector>

#include "game/battle/TroopStats.h"
#include "game/data/LevelData.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class Scene;
class Transform;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace platform

namespace game {

/// The labels of the stats view.
struct TroopStatsLabels {
  platform::ui::Text* name = nullptr;
  platform::ui::Text* damage = nullptr;
  platform::ui::Text* health = nullptr;
  platform::ui::Text* range = nullptr;
  platform::ui::Text* speed = nullptr;
};

/// Builds and updates the troop panel.
class TroopPanel {
 public:
  TroopPanel() = delete;

  /// Distance of the selected troop's outline, canvas units.
  static constexpr float kOutlineDistance = 3.5f;

  /// A copy of `buttonTemplate` under `panel` for troop `index`: named "<index>", picture, outline
  /// in `highlight` (shown when `outlined`), labels "L.<level>" and "$<cost>" (no cost label
  /// without `showCost`); a locked button gets its lock icon (fourth image) and a disabled
  /// CharacterSelector.
  static platform::GameObject& makeButton(platform::Scene& scene,
                                          const platform::GameObject& buttonTemplate,
                                          platform::Transform& panel, int index, const Troop& troop,
                                          const platform::Color& highlight, bool outlined,
                                          bool locked, bool showCost = true);
  /// Outline off on every made button, then on for troop `index`.
  static void outlineSelected(std::vector<Troop>& troops, int index);
  /// Writes a troop's name and level and its stats into the labels.
  static void setStats(const TroopStatsLabels& labels, const Troop& troop);
  /// Colours of the view buttons: the shown view's button white with a coloured label, the other
  /// coloured with a white label.
  static void paintViewButtons(platform::ui::Image* statsButton, platform::ui::Image* topDownButton,
                               bool statsShown, const platform::Color& selectedPanelColor);
};

}  // namespace game

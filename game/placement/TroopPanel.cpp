#include "game/placement/TroopPanel.h"

#include "game/data/LevelScaling.h"
#include "game/placement/CharacterSelector.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace game {

using platform::GameObject;

namespace {

constexpr platform::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

void setOutline(GameObject* button, bool on) {
  if (!button) return;
  if (auto* outline = button->getComponent<platform::ui::Outline>()) outline->setEnabled(on);
}

// The label of a view button: its first text below it.
platform::ui::Text* labelOf(platform::ui::Image* button) {
  return button ? button->gameObject().getComponentInChildren<platform::ui::Text>(true) : nullptr;
}

}  // namespace

GameObject& TroopPanel::makeButton(platform::Scene& scene, const GameObject& buttonTemplate,
                                   platform::Transform& panel, int index, const Troop& troop,
                                   const platform::Color& highlight, bool outlined, bool locked,
                                   bool showCost) {
  GameObject& button = platform::ui::instantiateLocal(scene, buttonTemplate, &panel);
  if (auto* outline = button.getComponent<platform::ui::Outline>()) {
    outline->effectColor = highlight;
    outline->effectDistance = {kOutlineDistance, kOutlineDistance};
    outline->setEnabled(outlined);
  }
  if (auto* picture = button.getComponent<platform::ui::Image>())
    picture->sprite = troop.buttonImage;
  button.name = std::to_string(index);
  const auto labels = button.getComponentsInChildren<platform::ui::Text>(true);
  if (labels.size() > 0) labels[0]->text = "L." + std::to_string(troop.level);
  // Appended rather than "$" + string: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
  if (labels.size() > 1 && showCost) {
    labels[1]->text = std::string("$").append(std::to_string(troop.troopCosts));
  } else if (labels.size() > 1) {
    labels[1]->gameObject().setActive(false);
  }
  if (locked) {
    if (auto* selector = button.getComponent<CharacterSelector>()) selector->setEnabled(false);
    const auto images = button.getComponentsInChildren<platform::ui::Image>(true);
    if (images.size() > 3) images[3]->setEnabled(true);
  }
  return button;
}

void TroopPanel::outlineSelected(std::vector<Troop>& troops, int index) {
  for (Troop& troop : troops)
    setOutline(troop.button.get(), false);
  if (index >= 0 && index < static_cast<int>(troops.size()))
    setOutline(troops[static_cast<size_t>(index)].button.get(), true);
}

void TroopPanel::setStats(const TroopStatsLabels& labels, const Troop& troop) {
  const GameObject* unitTemplate = troop.deployableTroops.get();
  const TroopStats stats = TroopStats::of(unitTemplate, troop.level);
  if (labels.name && unitTemplate)
    labels.name->text = unitTemplate->name + " Level " + std::to_string(troop.level);
  if (labels.damage) labels.damage->text = LevelScaling::text(stats.damage);
  if (labels.health) labels.health->text = LevelScaling::text(stats.health);
  if (labels.range) labels.range->text = LevelScaling::text(stats.range);
  if (labels.speed) labels.speed->text = LevelScaling::text(stats.speed);
}

void TroopPanel::paintViewButtons(platform::ui::Image* statsButton,
                                  platform::ui::Image* topDownButton, bool statsShown,
                                  const platform::Color& selectedPanelColor) {
  platform::ui::Image* shown = statsShown ? statsButton : topDownButton;
  platform::ui::Image* other = statsShown ? topDownButton : statsButton;
  if (shown) shown->color = kWhite;
  if (platform::ui::Text* label = labelOf(shown)) label->color = selectedPanelColor;
  if (other) other->color = selectedPanelColor;
  if (platform::ui::Text* label = labelOf(other)) label->color = kWhite;
}

}  // namespace game

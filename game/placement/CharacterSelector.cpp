#include "game/placement/CharacterSelector.h"

#include <charconv>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace game {

void CharacterSelector::awake() {
  // Click handlers are not copied with the template, so every button wires its own.
  if (auto* button = getComponent<platform::ui::Button>()) {
    button->addClickHandler([self = platform::Ref<CharacterSelector>(this)] {
      if (CharacterSelector* selector = self.get()) selector->Select();
    });
  }
}

void CharacterSelector::start() {
  const platform::Scene& s = scene();
  characterPlacer.reset(PlacementController::of(s, PlacementKind::Campaign));
  createArmyPlacer.reset(PlacementController::of(s, PlacementKind::ArmyEditor));
  characterPlacerOnline.reset(PlacementController::of(s, PlacementKind::Online));
  characterPlacementHalloween.reset(PlacementController::of(s, PlacementKind::Halloween));
}

void CharacterSelector::Select() {
  if (!isActiveAndEnabled()) return;
  const std::string& name = gameObject().name;
  int index = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  if (error != std::errc() || end != name.data() + name.size()) return;
  for (PlacementController* controller : targets())
    controller->selectTroop(index);
}

std::vector<PlacementController*> CharacterSelector::targets() const {
  std::vector<PlacementController*> out;
  for (const platform::Ref<PlacementController>* field :
       {&characterPlacer, &createArmyPlacer, &characterPlacerOnline,
        &characterPlacementHalloween}) {
    if (PlacementController* controller = field->get()) out.push_back(controller);
  }
  return out;
}

void CharacterSelectorSand::start() {
  sandBoxPlacement.reset(PlacementController::of(scene(), PlacementKind::Sandbox));
}

std::vector<PlacementController*> CharacterSelectorSand::targets() const {
  PlacementController* controller = sandBoxPlacement.get();
  return controller ? std::vector<PlacementController*>{controller}
                    : std::vector<PlacementController*>{};
}

}  // namespace game

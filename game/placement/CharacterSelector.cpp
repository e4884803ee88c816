#include "game/placement/CharacterSelector.h"

#include <charconv>

#include "game/placement/CharacterPlacement.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace game {

namespace {

// The first component of a registered type on an active object of the scene.
platform::Behaviour* findByTypeName(platform::Scene& scene, const char* typeName) {
  for (const auto& object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyRequested()) continue;
    for (const auto& component : object->components()) {
      if (component->typeName() == typeName)
        return dynamic_cast<platform::Behaviour*>(component.get());
    }
  }
  return nullptr;
}

void callSelectTroop(platform::Behaviour* controller, int index) {
  if (!controller || !controller->type()) return;
  const auto& operations = controller->type()->operations;
  const auto it = operations.find("selectTroop");
  if (it != operations.end()) it->second.invoke(*controller, index);
}

}  // namespace

void CharacterSelector::awake() {
  // Click handlers are not copied with the template, so every button wires its own.
  if (auto* button = getComponent<platform::ui::Button>()) {
    button->addClickHandler([self = platform::Ref<CharacterSelector>(this)] {
      if (CharacterSelector* selector = self.get()) selector->Select();
    });
  }
}

void CharacterSelector::start() {
  platform::Scene& s = scene();
  characterPlacer.reset(s.findObjectOfType<CharacterPlacement>());
  createArmyPlacer.reset(findByTypeName(s, "CreateArmyPlacer"));
  characterPlacerOnline.reset(findByTypeName(s, "CharacterPlacementOnline"));
  characterPlacementHalloween.reset(findByTypeName(s, "CharacterPlacementHalloween"));
}

void CharacterSelector::Select() {
  if (!isActiveAndEnabled()) return;
  const std::string& name = gameObject().name;
  int index = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  if (error != std::errc() || end != name.data() + name.size()) return;
  if (CharacterPlacement* placer = characterPlacer.get()) placer->selectTroop(index);
  callSelectTroop(createArmyPlacer.get(), index);
  callSelectTroop(characterPlacerOnline.get(), index);
  callSelectTroop(characterPlacementHalloween.get(), index);
}

}  // namespace game

#include "game/menu/TroopSelector.h"

#include <charconv>

#include "game/menu/Menu.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace game {

void TroopSelector::awake() {
  menuTroopSelector.reset(scene().findObjectOfType<Menu>());
  // Click handlers are not copied with the template, so every button wires its own.
  if (auto* button = getComponent<platform::ui::Button>()) {
    button->addClickHandler([self = platform::Ref<TroopSelector>(this)] {
      if (TroopSelector* selector = self.get()) selector->Select();
    });
  }
}

void TroopSelector::Select() {
  Menu* menu = menuTroopSelector.get();
  if (!menu) return;
  const std::string& name = gameObject().name;
  int index = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  if (error != std::errc() || end != name.data() + name.size()) return;
  menu->selectEditTroop(index);
}

}  // namespace game

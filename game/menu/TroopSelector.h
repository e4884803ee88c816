#pragma once
// The upgrade shop's troop button: a click selects the troop whose roster index is the button's
// name.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class Menu;

/// Forwards a shop button's click to the menu.
class TroopSelector : public platform::Behaviour {
 public:
  /// The scene's menu controller, found when the button is created.
  platform::Ref<Menu> menuTroopSelector;

  template <class V>
  void visit(V& v) {
    v("menuTroopSelector", menuTroopSelector);
  }

  /// Calls Menu::selectEditTroop with the index parsed from the object's name.
  void Select();

 protected:
  void awake() override;
};

}  // namespace game

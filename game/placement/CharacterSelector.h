#pragma once
// The component on every troop button: the button's click selects the troop whose index the
// button's name holds, in whichever placement controllers the scene has. One button template thus
// serves every placement scene.

#include <vector>

#include "game/role/PlacementController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// Forwards a troop button's click to the scene's placement controllers.
class CharacterSelector : public platform::Behaviour {
 public:
  // The scene's controller of each kind, if any (found at start).
  platform::Ref<PlacementController> characterPlacer;
  platform::Ref<PlacementController> characterPlacementHalloween;
  platform::Ref<PlacementController> characterPlacerOnline;
  platform::Ref<PlacementController> createArmyPlacer;

  template <class V>
  void visit(V& v) {
    v("characterPlacer", characterPlacer);
    v("characterPlacementHalloween", characterPlacementHalloween);
    v("characterPlacerOnline", characterPlacerOnline);
    v("createArmyPlacer", createArmyPlacer);
  }

  /// Calls selectTroop with the index parsed from the object's name on each controller found:
  /// campaign, army editor, online, Halloween. Does nothing while disabled (a locked troop).
  void Select();

 protected:
  void awake() override;
  void start() override;
  /// The controllers a click selects in, in calling order.
  virtual std::vector<PlacementController*> targets() const;
};

/// The sandbox's troop button: the same click, for the scene's SandBoxPlacement.
class CharacterSelectorSand : public CharacterSelector {
 public:
  platform::Ref<PlacementController> sandBoxPlacement;

  template <class V>
  void visit(V& v) {
    v("sandBoxPlacement", sandBoxPlacement);
  }

 protected:
  void start() override;
  std::vector<PlacementController*> targets() const override;
};

}  // namespace game

#pragma once
// The component on every troop button: the button's click selects the troop whose index the
// button's name holds, in whichever placement controllers the scene has. One button template thus
// serves every placement scene.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class CharacterPlacement;

/// Forwards a troop button's click to the scene's placement controllers.
class CharacterSelector : public platform::Behaviour {
 public:
  platform::Ref<CharacterPlacement> characterPlacer;
  /// The other controllers are found by their registered type name, so the selector does not
  /// depend on them; each is called through its "selectTroop" operation.
  platform::Ref<platform::Behaviour> characterPlacementHalloween;
  platform::Ref<platform::Behaviour> characterPlacerOnline;
  platform::Ref<platform::Behaviour> createArmyPlacer;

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
};

}  // namespace game

#pragma once
// Making a unit inert and bringing it to life. Placed units, the spawner's enemies and the demo
// character are inert until the battle starts; every placement controller switches them the same
// way.

namespace platform {
class GameObject;
}

namespace game {

/// The disableUnit / enableUnit pair shared by the placement controllers and the spawners.
class UnitActivation {
 public:
  UnitActivation() = delete;

  /// Agent, Unit, collider and Archer off; "Health" child and particle objects hidden; animator
  /// flag "Start" cleared on the unit and its children.
  static void disableUnit(platform::GameObject& unit);
  /// The reverse, and the unit's audio source starts.
  static void enableUnit(platform::GameObject& unit);
};

}  // namespace game

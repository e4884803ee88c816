#pragma once
// A troop's numbers at a level, as the troop panel and the upgrade shop show them: what the unit
// template fights with once a level scales it.

#include <string>

namespace platform {
class GameObject;
}

namespace game {

/// Damage and health scaled by the level (an archer's damage half again as much), the range as it
/// is, the speed scaled and capped; all 0 without a template.
struct TroopStats {
  static constexpr float kArcherDamageFactor = 1.5f;

  float damage = 0.0f;
  float health = 0.0f;
  float range = 0.0f;
  float speed = 0.0f;

  static TroopStats of(const platform::GameObject* unitTemplate, int level);
};

}  // namespace game

#pragma once
// Totals over the roster at the troops' current levels: the army level (sum of the levels) and the
// level-scaled damage and health of one unit of every troop. The menu's player information and
// the online statistics panel show them; publishing sends them with the army.

#include <vector>

#include "game/data/LevelData.h"

namespace game {

/// The roster's totals.
struct RosterStats {
  int armyLevel = 0;
  float attack = 0.0f;
  float health = 0.0f;

  /// Totals of `troops` at their `level`s; troops without a unit template add their level only.
  static RosterStats of(const std::vector<Troop>& troops);
};

}  // namespace game

#pragma once
// The opponent's defense army in the online attack: rebuilt at once from the army array of his
// document at his own troop levels, turned half a turn so that its front faces the attacker, each
// unit inert, tinted and labelled with its level until the battle starts. It is the campaign's
// spawner with another formation source; its object marks the enemy side as there.

#include <cstdint>
#include <vector>

#include "game/battle/EnemyArmy.h"
#include "platform/core/Ref.h"

namespace game {

class CharacterPlacementOnline;

/// Spawner of the opponent's army.
class EnemyArmyOnline : public EnemyArmy {
 public:
  template <class V>
  void visit(V& v) {
    v("levelData", levelData);
    v("spawnedEnemies", spawnedEnemies);
    v("characterPlacement", characterPlacement);
  }

  /// Cells per side of an army array.
  static constexpr int kArmySide = 12;

  /// Spawns the chosen opponent's army (LoadOnlineArmy).
  void spawnEnemies();
  /// Spawns cell by cell the army `army` (roster index or −1 per cell) at `levels` (troop level
  /// per roster index); entries that are no roster index or have no level are empty cells.
  void spawnArmy(const std::vector<std::int64_t>& army, const std::vector<std::int64_t>& levels);
  /// One opponent unit from `unit` at the ground below `position`, at troop level `level`.
  void spawnNew(const platform::Vec3& position, const platform::GameObject& unit, int level);
  /// Damage and health by the level; speed by the level, clamped.
  static void setLevelStats(platform::GameObject& troop, int Level);
  /// The opponent's tint on the first renderer of the unit.
  static void ChangeMaterialColor(platform::GameObject& unit);
  /// Tag "Enemy", attacking "Knight".
  static void convertInEnemyUnit(platform::GameObject& unit);
  static float calculatePowerwitLevel(float power, int level);
  static float calculateSpeedwitLevel(float power, int level);

 protected:
  void start() override;

 private:
  platform::Ref<CharacterPlacementOnline> online_;
};

}  // namespace game

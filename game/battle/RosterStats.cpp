#include "game/battle/RosterStats.h"

#include "game/battle/Unit.h"
#include "game/data/LevelScaling.h"

namespace game {

RosterStats RosterStats::of(const std::vector<Troop>& troops) {
  RosterStats stats;
  for (const Troop& troop : troops) {
    stats.armyLevel += troop.level;
    const platform::GameObject* unitTemplate = troop.deployableTroops.get();
    const Unit* unit = unitTemplate ? unitTemplate->getComponent<Unit>() : nullptr;
    if (!unit) continue;
    stats.attack += LevelScaling::calculatePowerwitLevel(unit->damage, troop.level);
    stats.health += LevelScaling::calculatePowerwitLevel(unit->lives, troop.level);
  }
  return stats;
}

}  // namespace game

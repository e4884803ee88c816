#include "game/battle/TroopStats.h"

#include "game/battle/Archer.h"
#include "game/battle/Unit.h"
#include "game/data/LevelScaling.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"

namespace game {

TroopStats TroopStats::of(const platform::GameObject* unitTemplate, int level) {
  TroopStats stats;
  if (!unitTemplate) return stats;
  if (const Unit* unit = unitTemplate->getComponent<Unit>()) {
    const bool archer = unitTemplate->getComponent<Archer>() != nullptr;
    stats.damage = LevelScaling::calculatePowerwitLevel(
        archer ? unit->damage * kArcherDamageFactor : unit->damage, level);
    stats.health = LevelScaling::calculatePowerwitLevel(unit->lives, level);
  }
  if (const auto* agent = unitTemplate->getComponent<platform::NavMeshAgent>()) {
    stats.range = agent->stoppingDistance;
    stats.speed = LevelScaling::calculateSpeedwitLevel(agent->speed, level);
  }
  return stats;
}

}  // namespace game

#include "game/battle/Archer.h"
#include "game/battle/Arrow.h"
#include "game/battle/BattleDemo.h"
#include "game/battle/Effects.h"
#include "game/battle/EnemyArmy.h"
#include "game/battle/TeamPaint.h"
#include "game/battle/Unit.h"
#include "game/battle/WalkArea.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

void registerBattleComponents() {
  auto& registry = platform::ComponentRegistry::instance();
  registry.add<Unit>("Unit")
      .operation("walkRandomly", &Unit::walkRandomly)
      .operation("die", &Unit::die)
      .operation("changeMaterialDamage", &Unit::changeMaterialDamage)
      .operation("ToggleChangeMaterial", &Unit::ToggleChangeMaterial)
      .operation("CountRemeningEnemys", &Unit::CountRemeningEnemys)
      .operation("CurrentTargetInvoice", &Unit::CurrentTargetInvoice);
  registry.add<WalkArea>("WalkArea");
  registry.add<Archer>("Archer");
  registry.add<Arrow>("Arrow");
  registry.add<BloodSplash>("BloodSplash");
  registry.add<DeleteParticles>("DeleteParticles");
  registry.add<LootAtCamera>("LootAtCamera");
  registry.add<TeamPaint>("TeamPaint").operation("repaint", &TeamPaint::repaint);
  registry.add<BattleDemo>("BattleDemo");
  registry.add<EnemyArmy>("EnemyArmy").operation("startEnemies", &EnemyArmy::startEnemies);
}

}  // namespace game

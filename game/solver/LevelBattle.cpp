#include "game/solver/LevelBattle.h"

#include "game/battle/BattleLayers.h"
#include "game/battle/EnemyArmy.h"
#include "game/battle/Unit.h"
#include "game/placement/BattleWatch.h"
#include "game/placement/DemoCharacter.h"
#include "game/placement/GridBuilder.h"
#include "game/placement/PlacementRules.h"
#include "game/placement/UnitActivation.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

namespace {

// The yaw the placement controller gives placed units before the player turns them.
constexpr int kPlacedYaw = -90;

}  // namespace

LevelBattle::LevelBattle(const LevelData& data, int levelIndex, const LevelScene& scene,
                         const BattleClock& clock)
    : data_(data), levelScene_(scene), clock_(clock) {
  if (levelIndex < 0 || levelIndex >= static_cast<int>(data.levels.size()))
    throw platform::ResourceError(data.name + ": no level " + std::to_string(levelIndex + 1));
  platform::Time::reset();
  platform::Random::setSeed(clock.seed);
  scene_ = platform::SceneFile::buildScene("Solver battle", scene.world, "solver world");
  configureBattleLayers(*scene_);
  const EnemyArmyLevel& level = data.levels[static_cast<size_t>(levelIndex)];
  coins_ = level.playerCoins;
  grid_ = PlacementGrid::fromEnemyArmy(scene.enemyArmy, data.gridSize);

  // The spawner's walk: cells along z, then along x, from the largest x and z.
  EnemyArmy* army = scene_->findObjectOfType<EnemyArmy>();
  if (!army) throw platform::ResourceError("solver world: no enemy army");
  const Vec3 p = army->transform().position();
  const float s = EnemyArmy::kCellSpacing;
  const int g = level.gridSize;
  const Vec3 start{p.x + static_cast<float>(g) * 0.5f * s, 100.0f,
                   p.z + static_cast<float>(g) * 0.5f * s};
  size_t n = 0;
  for (int x = 0; x < g && n < level.units.size(); ++x) {
    for (int z = 0; z < g && n < level.units.size(); ++z, ++n) {
      const GameObject* unit = level.units[n].get();
      if (!unit) continue;
      army->spawnNew(
          {start.x - static_cast<float>(x) * s, start.y, start.z - static_cast<float>(z) * s},
          *unit);
    }
  }
  for (const auto& ref : army->spawnedEnemies) {
    if (GameObject* enemy = ref.get()) {
      UnitActivation::disableUnit(*enemy);
      units_.push_back(enemy);
    }
  }
  enemyCount_ = static_cast<int>(units_.size());
}

LevelBattle::~LevelBattle() = default;

bool LevelBattle::place(int troop, int cell) {
  const auto& roster = levelScene_.roster;
  if (troop < 0 || troop >= static_cast<int>(roster.size())) return false;
  if (cell < 0 || cell >= grid_.cellCount()) return false;
  const RosterTroop& entry = roster[static_cast<size_t>(troop)];
  const Vec3 position = GridBuilder::gridIndexToPosition(*scene_, grid_, cell);
  const PlacementContext context{*scene_, data_, grid_, nullptr, coins_, entry.cost};
  if (!PlacementRules::canPlace(context, position, true)) return false;
  GameObject& unit = scene_->instantiate(platform::Resources::instance().prefab(entry.prefab),
                                         position, platform::Quat(1, 0, 0, 0));
  UnitActivation::disableUnit(unit);
  DemoCharacter::updateRotation(unit, kPlacedYaw);
  units_.push_back(&unit);
  coins_ -= entry.cost;
  return true;
}

BattleOutcome LevelBattle::fight(const std::function<void(const platform::Scene&)>& afterFrame) {
  for (GameObject* unit : units_)
    UnitActivation::enableUnit(*unit);
  units_.clear();
  BattleOutcome outcome;
  const int frames = static_cast<int>(clock_.timeLimit / clock_.frameSeconds);
  int frame = 0;
  for (; frame < frames; ++frame) {
    loop_.frame(*scene_, clock_.frameSeconds);
    if (afterFrame) afterFrame(*scene_);
    if (BattleWatch::headCount(*scene_, BattleWatch::kKnight) == 0 ||
        BattleWatch::headCount(*scene_, BattleWatch::kEnemy) == 0)
      break;
  }
  outcome.seconds = static_cast<float>(frame) * clock_.frameSeconds;
  outcome.knightsLeft = BattleWatch::headCount(*scene_, BattleWatch::kKnight);
  outcome.enemiesLeft = BattleWatch::headCount(*scene_, BattleWatch::kEnemy);
  outcome.won = outcome.enemiesLeft == 0 && outcome.knightsLeft > 0;
  for (GameObject* knight : scene_->findWithTag(BattleWatch::kKnight))
    if (const Unit* unit = knight->getComponent<Unit>())
      outcome.healthLeft += std::max(unit->lives, 0.0f);
  return outcome;
}

int placementCost(const std::vector<PlacedTroop>& units, const std::vector<RosterTroop>& roster) {
  int cost = 0;
  for (const PlacedTroop& unit : units)
    if (unit.troop >= 0 && unit.troop < static_cast<int>(roster.size()))
      cost += roster[static_cast<size_t>(unit.troop)].cost;
  return cost;
}

BattleOutcome playLevel(const LevelData& data, int levelIndex, const LevelScene& scene,
                        const std::vector<PlacedTroop>& units, const BattleClock& clock) {
  LevelBattle battle(data, levelIndex, scene, clock);
  for (const PlacedTroop& unit : units)
    if (!battle.place(unit.troop, unit.cell)) return {};
  return battle.fight();
}

}  // namespace game

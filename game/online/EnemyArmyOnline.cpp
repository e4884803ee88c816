#include "game/online/EnemyArmyOnline.h"

#include "game/battle/Unit.h"
#include "game/data/LevelScaling.h"
#include "game/online/CharacterPlacementOnline.h"
#include "game/online/LoadOnlineArmy.h"
#include "game/placement/BattleWatch.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

void EnemyArmyOnline::start() {
  levelData = platform::Resources::instance().load<LevelData>(kCampaignLevelData);
  online_.reset(scene().findObjectOfType<CharacterPlacementOnline>());
  characterPlacement.reset(online_.get());
  spawnEnemies();
}

void EnemyArmyOnline::spawnEnemies() {
  spawnArmy(LoadOnlineArmy::EnemyArmy, LoadOnlineArmy::TroopsEnemyLevels);
}

void EnemyArmyOnline::spawnArmy(const std::vector<std::int64_t>& army,
                                const std::vector<std::int64_t>& levels) {
  const CharacterPlacementOnline* placement = online_.get();
  if (!placement) return;
  const std::vector<Troop>& roster = placement->troops;
  const Vec3 p = transform().position();
  const float s = kCellSpacing;
  // Cell (i, j) lies at (12 - 2i, 12 - 2j) from this object: the editor's army turned half a turn
  // about the vertical axis, its front towards the attacker.
  const Vec3 origin{p.x + kArmySide, 100.0f, p.z + kArmySide};
  for (int i = 0; i < kArmySide; ++i) {
    for (int j = 0; j < kArmySide; ++j) {
      const auto cell = static_cast<std::size_t>(kArmySide * i + j);
      if (cell >= army.size()) return;
      const std::int64_t entry = army[cell];
      if (entry < 0 || entry >= static_cast<std::int64_t>(roster.size()) ||
          entry >= static_cast<std::int64_t>(levels.size()))
        continue;
      const GameObject* unitTemplate =
          roster[static_cast<std::size_t>(entry)].deployableTroops.get();
      if (!unitTemplate) continue;
      const int level = static_cast<int>(levels[static_cast<std::size_t>(entry)]);
      spawnNew(
          {origin.x - s * static_cast<float>(i), origin.y, origin.z - s * static_cast<float>(j)},
          *unitTemplate, level);
    }
  }
}

void EnemyArmyOnline::spawnNew(const Vec3& position, const GameObject& unit, int level) {
  GameObject* made = spawnOnGround(position, unit);
  if (!made) return;
  setLevelStats(*made, level);
  ChangeMaterialColor(*made);
  convertInEnemyUnit(*made);
  spawnedEnemies.emplace_back(made);
  if (CharacterPlacementOnline* placement = online_.get()) placement->disableUnit(*made, level);
}

void EnemyArmyOnline::setLevelStats(GameObject& troop, int Level) {
  if (Unit* unit = troop.getComponent<Unit>()) {
    unit->damage = calculatePowerwitLevel(unit->damage, Level);
    unit->lives = calculatePowerwitLevel(unit->lives, Level);
  }
  if (auto* agent = troop.getComponent<platform::NavMeshAgent>())
    agent->speed = calculateSpeedwitLevel(agent->speed, Level);
}

void EnemyArmyOnline::ChangeMaterialColor(GameObject& unit) {
  auto* renderer = unit.getComponentInChildren<platform::MeshRenderer>(true);
  if (!renderer) return;
  for (platform::MaterialSlot& material : renderer->materials.edit()) {
    const platform::Color c = material.color;
    material.color = {c.r - 0.15f, c.g + 0.15f, c.b + 0.45f, 1.0f};
  }
}

void EnemyArmyOnline::convertInEnemyUnit(GameObject& unit) {
  unit.setTag(BattleWatch::kEnemy);
  if (Unit* fighter = unit.getComponent<Unit>()) fighter->attackTag = BattleWatch::kKnight;
}

float EnemyArmyOnline::calculatePowerwitLevel(float power, int level) {
  return LevelScaling::calculatePowerwitLevel(power, level);
}

float EnemyArmyOnline::calculateSpeedwitLevel(float power, int level) {
  return LevelScaling::calculateSpeedwitLevel(power, level);
}

}  // namespace game

#include "game/battle/EnemyArmy.h"

#include "game/data/CrossSceneInformation.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/time/Scheduler.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

void EnemyArmy::start() {
  platform::Scene& s = scene();
  characterPlacement.reset(PlacementController::of(s, PlacementKind::Campaign));
  characterPlacementHalloween.reset(PlacementController::of(s, PlacementKind::Halloween));
  // The Halloween asset wins when both controllers are there.
  if (const PlacementController* c = characterPlacement.get()) levelData = c->levelAsset();
  if (const PlacementController* c = characterPlacementHalloween.get()) levelData = c->levelAsset();
  // Without a campaign or Halloween controller the object only marks the enemy side.
  if (!characterPlacement && !characterPlacementHalloween) return;
  if (!levelData) return;
  const int level = CrossSceneInformation::levelToLoad;
  if (level >= 0 && level < static_cast<int>(levelData->levels.size()))
    platform::startSequence(*this, spawnEnemies(level));
}

platform::Sequence EnemyArmy::spawnEnemies(int levelIndex) {
  // The asset is shared and read-only; holding it keeps the formation alive across the waits.
  const std::shared_ptr<LevelData> data = levelData;
  const EnemyArmyLevel& level = data->levels.at(static_cast<size_t>(levelIndex));
  const int g = level.gridSize;
  const float s = kCellSpacing;
  const Vec3 p = transform().position();
  const Vec3 start{p.x + static_cast<float>(g) * 0.5f * s, 100.0f,
                   p.z + static_cast<float>(g) * 0.5f * s};
  size_t n = 0;
  for (int x = 0; x < g; ++x) {
    for (int z = 0; z < g; ++z, ++n) {
      // A list shorter than the formation ends the sequence at its first missing entry.
      if (n >= level.units.size()) co_return;
      const GameObject* unit = level.units[n].get();
      if (!unit) continue;
      spawnNew({start.x - static_cast<float>(x) * s, start.y, start.z - static_cast<float>(z) * s},
               *unit);
      co_await platform::wait(data->spawnDelay);
    }
  }
}

GameObject* EnemyArmy::spawnOnGround(const Vec3& position, const GameObject& unit) {
  const auto hit = platform::Physics::raycast(scene(), position, {0.0f, -1.0f, 0.0f},
                                              platform::Physics::kInfinity);
  if (!hit) return nullptr;
  return &scene().instantiate(unit, hit->point, platform::quatFromEuler({0.0f, 90.0f, 0.0f}));
}

void EnemyArmy::spawnNew(const Vec3& position, const GameObject& unit) {
  GameObject* made = spawnOnGround(position, unit);
  if (!made) return;
  spawnedEnemies.emplace_back(made);
  disable(*made);
}

void EnemyArmy::startEnemies() {
  // Copied: waking a unit never spawns, but the list must not move under the walk.
  const auto enemies = spawnedEnemies;
  for (const auto& ref : enemies) {
    if (GameObject* unit = ref.get()) enable(*unit);
  }
}

void EnemyArmy::disable(GameObject& unit) {
  if (PlacementController* placement = characterPlacement.get()) placement->disableUnit(unit);
  if (PlacementController* placement = characterPlacementHalloween.get())
    placement->disableUnit(unit);
}

void EnemyArmy::enable(GameObject& unit) {
  if (PlacementController* placement = characterPlacement.get()) placement->enableUnit(unit);
  if (PlacementController* placement = characterPlacementHalloween.get())
    placement->enableUnit(unit);
}

}  // namespace game

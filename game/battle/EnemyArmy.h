#pragma once
// The enemy army of a campaign or Halloween level: when the scene starts it walks the level's
// formation cell by cell and creates one inert unit per occupied cell, with a pause after each, so
// the army visibly assembles while the player places his own; the controller wakes them all when
// the battle starts. Its object also marks the enemy side: the placement controllers mirror its
// position to find their grid, also in scenes where nothing is spawned.

#include <memory>
#include <vector>

#include "game/data/LevelData.h"
#include "game/role/PlacementController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"

namespace game {

/// Spawner of a level's enemy formation.
class EnemyArmy : public platform::Behaviour {
 public:
  std::shared_ptr<LevelData> levelData;
  /// Every enemy this spawner created, in creation order.
  std::vector<platform::Ref<platform::GameObject>> spawnedEnemies;
  /// The scene's campaign controller, or empty.
  platform::Ref<PlacementController> characterPlacement;
  /// The scene's Halloween controller, or empty.
  platform::Ref<PlacementController> characterPlacementHalloween;

  template <class V>
  void visit(V& v) {
    v("levelData", levelData);
    v("spawnedEnemies", spawnedEnemies);
    v("characterPlacement", characterPlacement);
    v("characterPlacementHalloween", characterPlacementHalloween);
  }

  /// Cell spacing of a formation, world units.
  static constexpr float kCellSpacing = 2.0f;

  /// The spawn sequence of level `levelIndex`: cells along z first, then along x, from the one at
  /// the largest x and z; `spawnDelay` seconds after each occupied cell.
  platform::Sequence spawnEnemies(int levelIndex);
  /// One enemy from `unit` at the ground below `position`, facing +x, made inert; nothing when
  /// there is no ground below.
  void spawnNew(const platform::Vec3& position, const platform::GameObject& unit);
  /// Wakes every spawned enemy (the battle starts).
  void startEnemies();

 protected:
  void start() override;

  /// A copy of `unit` at the ground below `position`, facing +x (yaw 90°); nullptr when there is
  /// no ground below. The spawners of every mode make their units through this.
  platform::GameObject* spawnOnGround(const platform::Vec3& position,
                                      const platform::GameObject& unit);
  void disable(platform::GameObject& unit);
  void enable(platform::GameObject& unit);
};

}  // namespace game

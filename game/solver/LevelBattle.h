#pragma once
// A campaign level fought without window or interface: the level scene's world, the level's enemy
// formation where its spawner would put it, the player's units placed by grid cell through the
// same placement rules the player's clicks go through, then the battle in fixed frames until one
// side is gone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/placement/PlacementGrid.h"
#include "game/solver/LevelScene.h"
#include "platform/time/FrameLoop.h"

namespace platform {
class Scene;
class GameObject;
}  // namespace platform

namespace game {

/// One placed unit: roster index and player grid cell (column along x × cells + row along z).
struct PlacedTroop {
  int troop = 0;
  int cell = 0;
  bool operator==(const PlacedTroop&) const = default;
};

/// How a headless battle is stepped; the solver and the replays use the same values.
struct BattleClock {
  float frameSeconds = 1.0f / 30.0f;  ///< fixed frame step
  float timeLimit = 240.0f;           ///< game seconds before the battle counts as lost
  uint32_t seed = 1;                  ///< engine random seed
};

/// How a battle ended.
struct BattleOutcome {
  bool won = false;      ///< every enemy dead while some of the player's units live
  float seconds = 0.0f;  ///< game time fought
  int knightsLeft = 0;
  int enemiesLeft = 0;
  float healthLeft = 0.0f;  ///< summed lives of the player's survivors
};

/// One level, set up and ready to be placed on.
class LevelBattle {
 public:
  /// Builds level `levelIndex` of `data` in the world of `scene`; throws platform::ResourceError
  /// for a bad index.
  LevelBattle(const LevelData& data, int levelIndex, const LevelScene& scene,
              const BattleClock& clock = {});
  ~LevelBattle();
  LevelBattle(const LevelBattle&) = delete;
  LevelBattle& operator=(const LevelBattle&) = delete;

  /// Places one unit of roster index `troop` at `cell`; false (nothing placed) when the troop or
  /// cell does not exist or the placement rules refuse it (occupied, off the grid, too few coins).
  bool place(int troop, int cell);
  /// Coins left to spend.
  int coins() const { return coins_; }
  /// Enemies the formation spawned.
  int enemyCount() const { return enemyCount_; }
  /// The player's grid.
  const PlacementGrid& grid() const { return grid_; }
  /// Starts every unit and fights to the end; `afterFrame`, when given, sees the scene after each
  /// frame.
  BattleOutcome fight(const std::function<void(const platform::Scene&)>& afterFrame = {});

 private:
  const LevelData& data_;
  const LevelScene& levelScene_;
  BattleClock clock_;
  std::unique_ptr<platform::Scene> scene_;
  platform::FrameLoop loop_;
  PlacementGrid grid_;
  std::vector<platform::GameObject*> units_;
  int coins_ = 0;
  int enemyCount_ = 0;
};

/// Cost of a placement under `roster`.
int placementCost(const std::vector<PlacedTroop>& units, const std::vector<RosterTroop>& roster);

/// Places `units` on a new battle of level `levelIndex` and fights it; an outcome with won false
/// when any unit is refused.
BattleOutcome playLevel(const LevelData& data, int levelIndex, const LevelScene& scene,
                        const std::vector<PlacedTroop>& units, const BattleClock& clock = {});

}  // namespace game

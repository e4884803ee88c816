#pragma once
// What a battle controller watches and decides while a battle runs: head counts, the battle bar,
// the speed options, the victory reward and the progress it unlocks, and the sweep of units that
// were never brought to life. Shared by the battle controllers.

#include <optional>

namespace platform {
class Scene;
}

namespace game {

/// Battle-flow rules shared by the campaign, Halloween and online controllers.
class BattleWatch {
 public:
  BattleWatch() = delete;

  /// Tag of the player's units and of the enemy's.
  static constexpr const char* kKnight = "Knight";
  static constexpr const char* kEnemy = "Enemy";
  /// Lowest victory reward in gems (the upper bound, exclusive, is the controller's gemsReward).
  static constexpr int kLowestReward = 25;

  /// Active objects with this tag.
  static int headCount(const platform::Scene& scene, const char* tag);
  /// Share of the living units that are the player's: knights / (knights + enemies).
  static float BattleStatus(int knights, int enemies);
  /// The bar while a battle runs: towards knights / (knights + enemies) at 0.1 per second, never
  /// past it; still with both counts 0.
  static float stepBattleBar(float fill, int knights, int enemies, float deltaSeconds);
  /// The bar before and after a battle: empties at 0.5 per second while no knight stands, fills
  /// while no enemy does. Clamped to 0 … 1.
  static float stepIdleBar(float fill, int knights, int enemies, float deltaSeconds);

  /// Time scale of a speed option: 0 paused, 0.5, 1, 1.5, 2; none for any other index.
  static std::optional<float> speedOfOption(int option);
  /// Sets the time scale of a speed option (others leave it), then mutes the listener exactly
  /// while the time scale is 0.
  static void applySpeedOption(int option);

  /// A victory reward drawn uniformly from 25 (inclusive) to `upperBound` (exclusive).
  static int drawReward(int upperBound);
  /// Stores "level" + 1 when the stored progress level is not above `levelIndex` (the furthest
  /// level was won); returns whether it did.
  static bool unlockNextLevel(int levelIndex);
  /// Destroys the object of every disabled Unit of the scene, logging "Find bad unit Destoy!"
  /// for each; returns how many.
  static int removeUnitsNeverStarted(platform::Scene& scene);
};

}  // namespace game

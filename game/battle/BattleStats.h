#pragma once
// What each troop did in a battle: units that fought, survivors, kills, health taken from the other
// side and health lost, plus the battle's duration and its best unit. Units enlist when they come
// to life and report their hits and their death; counting costs a few array writes per hit.

#include <string>
#include <vector>

#include "platform/core/SceneSystem.h"

namespace platform {
class Scene;
}

namespace game {

/// One troop's line of the table.
struct TroopBattleLine {
  std::string troop;  ///< troop name ("Swordsman"), the same on both sides
  int placed = 0;     ///< units of this troop that came to life
  int survivors = 0;
  int kills = 0;
  double damageDealt = 0.0;  ///< health taken from opponents (never more than they had)
  double damageTaken = 0.0;  ///< health lost (never more than the unit had)
};

/// The table of one finished (or running) battle.
struct BattleReport {
  std::vector<TroopBattleLine> player;  ///< "Knight" side, troops in the order they first enlisted
  std::vector<TroopBattleLine> enemy;   ///< "Enemy" side
  double durationSeconds = 0.0;         ///< game time from the first unit's start to the end
  std::string bestTroop;  ///< troop of the unit with most kills; empty when nobody killed
  bool bestIsPlayer = false;
  int bestKills = 0;

  bool empty() const { return player.empty() && enemy.empty(); }
  /// Plain text for headless runs: a "stats ..." line per troop, then duration and best unit.
  std::string toText() const;
};

/// Per-scene counters of the battle's units.
class BattleStats : public platform::SceneSystem {
 public:
  explicit BattleStats(platform::Scene& scene);

  /// A unit comes to life: its slot for the calls below. `unitName` is its object name (the
  /// template's name, "(Clone)" suffixes and an "Enemy" prefix are dropped); `tag` its side.
  int enlist(const std::string& unitName, const std::string& tag);
  /// `attacker` took `amount` of health from `victim` (either may be -1: not enlisted).
  void hit(int attacker, int victim, float amount);
  /// `victim` died; the last unit that hit it gets the kill.
  void died(int victim);
  /// Stops the clock at `gameTime` seconds; later calls keep the first end.
  void finish(double gameTime);

  /// The table as it stands; a running battle is measured up to `gameTime`.
  BattleReport report(double gameTime) const;
  /// Units enlisted so far.
  int enlisted() const { return static_cast<int>(troop_.size()); }

  /// The troop name of a unit object name ("EnemyKnight(Clone)(Clone)" -> "Knight").
  static std::string troopName(const std::string& unitName);

 private:
  struct Troop {
    std::string name;
    bool player;
  };
  int troopIndex(const std::string& name, bool player);

  std::vector<Troop> troops_;
  // Per enlisted unit, by slot.
  std::vector<int> troop_;
  std::vector<int> kills_;
  std::vector<int> lastAttacker_;
  std::vector<double> dealt_;
  std::vector<double> taken_;
  std::vector<bool> dead_;
  double startTime_ = -1.0;
  double endTime_ = -1.0;
};

}  // namespace game

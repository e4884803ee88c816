#pragma once
// The last battle decided in this run, for the end-of-run summary of headless runs and replays:
// whether it was won, the gems it paid, and the stored progress afterwards. Every battle
// controller records its result here when its battle ends.

#include <optional>
#include <string>

#include "game/battle/BattleStats.h"

namespace game {

/// Result of the last battle that ended in this run.
class BattleOutcome {
 public:
  BattleOutcome() = delete;

  struct Result {
    bool victory = false;
    int gemsPaid = 0;    ///< the victory reward; 0 after a defeat
    BattleReport stats;  ///< what each troop did, from the active scene's battle
  };

  /// Remembers the battle that just ended, with the statistics of the active scene's battle
  /// (their clock stops here).
  static void record(bool victory, int gemsPaid);
  /// The last ended battle, if any.
  static const std::optional<Result>& last() { return last_; }
  /// Forgets it (tests).
  static void reset() { last_.reset(); }
  /// One line: "outcome victory, gems paid 31, level 1, playerGems 31" ("outcome none" when no
  /// battle ended), "level" and "playerGems" as stored now.
  static std::string summary();
  /// The last battle's statistics as "stats ..." lines; empty when no battle ended.
  static std::string statsText();

 private:
  static inline std::optional<Result> last_;
};

}  // namespace game

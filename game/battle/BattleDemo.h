#pragma once
// A battle that plays by itself: spawns the armies it is given when the scene starts, prints both
// head counts once per simulated second and, at the end, the winner, the duration and the kill
// counters. Used by the battle scene the executable runs headless.

#include <vector>

#include "game/battle/BattleSetup.h"
#include "platform/core/Component.h"

namespace game {

/// Runs and reports a self-playing battle.
class BattleDemo : public platform::Behaviour {
 public:
  std::vector<ArmyDef> armies;
  bool report = true;        ///< print the head counts every simulated second
  bool quitWhenDone = true;  ///< end the program once one side is gone
  float timeLimit = 600.0f;  ///< seconds of game time before the battle is called a draw

  template <class V>
  void visit(V& v) {
    v("armies", armies);
    v("report", report);
    v("quitWhenDone", quitWhenDone);
    v("timeLimit", timeLimit);
  }

  /// Game seconds since the armies were spawned.
  float elapsed() const { return elapsed_; }
  /// "Knight", "Enemy" or "draw" once decided; empty while the battle runs.
  const std::string& winner() const { return winner_; }

 protected:
  void start() override;
  void update() override;

 private:
  void printCounts() const;
  float elapsed_ = 0.0f;
  int nextReport_ = 1;
  // The stored kill counters when the armies were spawned, so the report can tell this battle's.
  int killedByEnemyBefore_ = 0;
  int killedByKnightBefore_ = 0;
  std::string winner_;
};

}  // namespace game

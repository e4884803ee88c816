#pragma once
// The balance tool's search: tries placements within a level's budget against its formation and
// keeps the first one that wins. Candidates are armies of one to three unlocked troops bought until
// the coins run out, laid out as a block with the melee troops in front and the shooters behind.

#include <cstdint>
#include <vector>

#include "game/solver/LevelBattle.h"

namespace game {

/// Limits of one search.
struct SearchOptions {
  uint32_t seed = 1;         ///< seed of the candidate generator (battles use the clock's seed)
  double maxSeconds = 60.0;  ///< wall-clock budget
  int maxTries = 1000;
  BattleClock clock;
};

/// What a search found.
struct SearchResult {
  bool found = false;
  std::vector<PlacedTroop> units;  ///< the winning placement when found
  BattleOutcome outcome;
  int tries = 0;
};

/// Roster indexes below this are open while playing level `levelIndex` (its scene's troop band).
int openTroops(const LevelData& data, int levelIndex, int rosterSize);

/// `counts[i]` units of roster index `troops[i]`, in that order, as a block `width` cells wide
/// along z, filled front column first and centred on the grid's z middle; empty when it does not
/// fit the grid.
std::vector<PlacedTroop> blockPlacement(const std::vector<int>& troops,
                                        const std::vector<int>& counts, int width, int gridCells);

/// Every coin of level `levelIndex` on roster index `troop` (as many units as the coins buy, at
/// most one per grid cell), as a block about as deep as wide.
std::vector<PlacedTroop> allCoinsOn(const LevelData& data, int levelIndex, const LevelScene& scene,
                                    int troop);

/// Searches level `levelIndex` for a winning placement.
SearchResult searchPlacement(const LevelData& data, int levelIndex, const LevelScene& scene,
                             const SearchOptions& options = {});

}  // namespace game

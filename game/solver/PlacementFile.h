#pragma once
// The stored winning placements of a level asset: one entry per level, each the roster index and
// grid cell of every unit, so a test can replay the proof that the level can be won.
//
//   {"Level data": [{"level": 1, "cost": 90, "units": [[troop, cell], ...]}, ...]}

#include <map>
#include <string>
#include <vector>

#include "game/solver/LevelBattle.h"

namespace game {

/// One level's stored placement; `level` counts from 1.
struct StoredPlacement {
  int level = 0;
  int cost = 0;
  std::vector<PlacedTroop> units;
};

/// Stored placements by level asset name.
using PlacementBook = std::map<std::string, std::vector<StoredPlacement>>;

/// Reads a placement file; throws platform::ResourceError naming the file.
PlacementBook readPlacements(const std::string& file);
/// One entry as a single JSON line.
std::string placementLine(const StoredPlacement& placement);

}  // namespace game

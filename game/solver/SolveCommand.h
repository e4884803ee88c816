#pragma once
// `ironfield --solve-level N`: searches level N (counted from 1) of a level asset for a winning
// placement, headless, and prints it as a line of the stored placements file. The caller sets up
// the headless engine first.

#include <string>

namespace game {

/// Runs the search and prints the result; exit status 0 when a win was found, 1 when none was,
/// 2 when the level cannot be set up.
int solveLevelCommand(int levelNumber, double maxSeconds = 60.0,
                      const std::string& levelAsset = "Level data");

}  // namespace game

#pragma once
// `ironfield --solve-level N`: searches level N (counted from 1) of a level asset for a winning
// placement, headless, and prints it as a line of the stored placements file.

#include <string>

namespace game {

/// Runs the search and prints the result; exit status 0 when a win was found, 1 when none was,
/// 2 when the level cannot be set up.
int solveLevelCommand(int levelNumber, const std::string& assetsDir, double maxSeconds = 60.0,
                      const std::string& levelAsset = "Level data");

/// Registers what a headless level battle needs: components, the level asset loader, silent audio
/// and an in-memory store (idempotent); an empty `assetsDir` means the default assets folder.
void prepareHeadlessBattles(const std::string& assetsDir);

}  // namespace game

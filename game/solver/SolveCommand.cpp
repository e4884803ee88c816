/*
 * Runs one search from the command line and reports on it: loads the level asset, checks the level
 * number, reads the scene, searches, then prints a summary, a comparison battle and, after a win,
 * the placement line. Results go to standard output and errors to standard error. A standard
 * exception thrown on the way ends as exit status 2.
 */
#include "game/solver/SolveCommand.h"

#include <chrono>
#include <iostream>

#include "game/data/LevelData.h"
#include "game/solver/PlacementFile.h"
#include "game/solver/PlacementSearch.h"
#include "platform/assets/Resources.h"

namespace game {

int solveLevelCommand(int levelNumber, double maxSeconds, const std::string& levelAsset) {
  try {
    // Throws with the loader's message (file and field) when the asset is missing or broken.
    const auto data = std::static_pointer_cast<LevelData>(
        platform::Resources::instance().loadTyped(typeid(LevelData), levelAsset));
    const int index = levelNumber - 1;
    if (index < 0 || index >= static_cast<int>(data->levels.size())) {
      std::cerr << levelAsset << ": no level " << levelNumber << " (it has " << data->levels.size()
                << ")\n";
      return 2;
    }
    const EnemyArmyLevel& level = data->levels[static_cast<size_t>(index)];
    const LevelScene scene = levelSceneFor(*data, index);
    SearchOptions options;
    options.maxSeconds = maxSeconds;
    // Taken after loading, so the reported time covers the search alone.
    const auto started = std::chrono::steady_clock::now();
    const SearchResult result = searchPlacement(*data, index, scene, options);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << levelAsset << " level " << levelNumber << " (" << level.scene
              << "): " << level.playerCoins << " coins against "
              << LevelBattle(*data, index, scene).enemyCount() << " enemies; " << result.tries
              << " placements tried in " << took << " s\n";
    // Fought whether or not the search won, as a comparison for the reader; its outcome does not
    // affect the exit status.
    const BattleOutcome block = playLevel(*data, index, scene, allCoinsOn(*data, index, scene, 0));
    std::cout << "all coins on troop 0 in a block: " << (block.won ? "wins" : "loses") << " ("
              << block.knightsLeft << " of the player's and " << block.enemiesLeft
              << " enemies left)\n";
    if (!result.found) {
      std::cout << "no winning placement found\n";
      return 1;
    }
    std::cout << "won in " << result.outcome.seconds << " s of battle with "
              << result.outcome.knightsLeft << " units left\n";
    // The line carries the level number counted from 1, not the index used above, and a cost
    // worked out from the scene's roster.
    std::cout << placementLine(
                     {levelNumber, placementCost(result.units, scene.roster), result.units})
              << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}

}  // namespace game

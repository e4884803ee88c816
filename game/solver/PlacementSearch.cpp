/*
 * Looks for a winning army by spending the level's coins on troops, arranging the units as a block
 * and fighting the battle out. Armies of a single troop go first, then random mixes until a win,
 * the try limit or the deadline. One generator seeded from the options drives both the mixing and
 * the buying, so adding or moving a draw changes the candidates that follow for the same seed.
 */
#include "game/solver/PlacementSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>

namespace game {

namespace {

using Clock = std::chrono::steady_clock;

// A candidate army: troop types in layout order and how many of each.
struct Army {
  std::vector<int> troops;
  std::vector<int> counts;
  int total() const { return std::accumulate(counts.begin(), counts.end(), 0); }
};

// Melee troops stand in front, the dearest first; shooters behind them.
void orderForLayout(Army& army, const std::vector<RosterTroop>& roster) {
  // Sorts indexes rather than the troops themselves, so that each troop keeps its count when both
  // lists are rebuilt below.
  std::vector<size_t> order(army.troops.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const RosterTroop& ta = roster[static_cast<size_t>(army.troops[a])];
    const RosterTroop& tb = roster[static_cast<size_t>(army.troops[b])];
    if (ta.ranged != tb.ranged) return !ta.ranged;
    return ta.cost > tb.cost;
  });
  Army sorted;
  for (size_t i : order) {
    sorted.troops.push_back(army.troops[i]);
    sorted.counts.push_back(army.counts[i]);
  }
  army = sorted;
}

// Buys units of the chosen types in proportion to their weights until nothing is affordable.
Army buy(const std::vector<int>& types, const std::vector<double>& weights, int coins, int maxUnits,
         const std::vector<RosterTroop>& roster, std::mt19937& random) {
  Army army{types, std::vector<int>(types.size(), 0)};
  while (army.total() < maxUnits) {
    // Worked out again for each unit, since every purchase can price a type out. With 100 coins
    // and costs of 50 and 30, buying one of each leaves 20, both weights become 0 and the buying
    // ends. A free troop uses up no coins, so there maxUnits ends the loop.
    std::vector<double> affordable(types.size(), 0.0);
    for (size_t i = 0; i < types.size(); ++i)
      if (roster[static_cast<size_t>(types[i])].cost <= coins) affordable[i] = weights[i];
    if (std::all_of(affordable.begin(), affordable.end(), [](double w) { return w <= 0.0; })) break;
    std::discrete_distribution<size_t> pick(affordable.begin(), affordable.end());
    const size_t i = pick(random);
    ++army.counts[i];
    coins -= roster[static_cast<size_t>(types[i])].cost;
  }
  // Types that got no unit are dropped, so an empty troop list tells the caller that nothing could
  // be bought.
  Army kept;
  for (size_t i = 0; i < types.size(); ++i) {
    if (army.counts[i] == 0) continue;
    kept.troops.push_back(types[i]);
    kept.counts.push_back(army.counts[i]);
  }
  return kept;
}

}  // namespace

int openTroops(const LevelData& data, int levelIndex, int rosterSize) {
  const std::string& scene = data.levels.at(static_cast<size_t>(levelIndex)).scene;
  // A negative index means that no troop is locked, which opens the whole roster.
  const int first = firstLockedTroop(scene);
  return first < 0 ? rosterSize : std::min(first, rosterSize);
}

std::vector<PlacedTroop> blockPlacement(const std::vector<int>& troops,
                                        const std::vector<int>& counts, int width, int gridCells) {
  const int total = std::accumulate(counts.begin(), counts.end(), 0);
  if (width < 1 || width > gridCells || total > width * gridCells) return {};
  // On a grid of 10 cells a block of width 4 starts at row 3 and covers rows 3 to 6. Slot 5 then
  // falls in column 1, row 4, which is cell 14.
  const int firstRow = (gridCells - width) / 2;
  std::vector<PlacedTroop> units;
  int slot = 0;
  for (size_t i = 0; i < troops.size() && i < counts.size(); ++i) {
    for (int k = 0; k < counts[i]; ++k, ++slot) {
      const int column = slot / width;
      const int row = firstRow + slot % width;
      units.push_back({troops[i], column * gridCells + row});
    }
  }
  return units;
}

std::vector<PlacedTroop> allCoinsOn(const LevelData& data, int levelIndex, const LevelScene& scene,
                                    int troop) {
  // Counting a free troop as one coin keeps the division below defined.
  const int cost = std::max(scene.roster.at(static_cast<size_t>(troop)).cost, 1);
  const int cells = 2 * data.gridSize;
  const int count =
      std::min(data.levels.at(static_cast<size_t>(levelIndex)).playerCoins / cost, cells * cells);
  // Ten units give ceil(3.16) = 4 cells of width. No units at all clamp to 1, and the placement
  // comes back empty.
  const int width = std::clamp(static_cast<int>(std::ceil(std::sqrt(count))), 1, cells);
  return blockPlacement({troop}, {count}, std::max(width, (count + cells - 1) / cells), cells);
}

SearchResult searchPlacement(const LevelData& data, int levelIndex, const LevelScene& scene,
                             const SearchOptions& options) {
  const auto& roster = scene.roster;
  const int open = openTroops(data, levelIndex, static_cast<int>(roster.size()));
  const int coins = data.levels.at(static_cast<size_t>(levelIndex)).playerCoins;
  const int gridCells = 2 * data.gridSize;
  const int maxUnits = gridCells * gridCells;
  std::mt19937 random(options.seed);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(options.maxSeconds));

  SearchResult result;
  auto attempt = [&](Army army, int width) {
    orderForLayout(army, roster);
    // Widens the block until its columns fit the grid: 45 units on 10 columns need (45 + 9) / 10 =
    // 5 rows, even if the caller asked for 3.
    width = std::max(width, (army.total() + gridCells - 1) / gridCells);
    const std::vector<PlacedTroop> units =
        blockPlacement(army.troops, army.counts, width, gridCells);
    if (units.empty()) return false;
    // Counted before the battle, so the winning try is included when the result is replaced below.
    ++result.tries;
    const BattleOutcome outcome = playLevel(data, levelIndex, scene, units, options.clock);
    if (!outcome.won) return false;
    result = {true, units, outcome, result.tries};
    return true;
  };

  // The obvious armies first: each open troop alone, as wide as the grid and as a square.
  for (int troop = open - 1; troop >= 0; --troop) {
    const Army alone = buy({troop}, {1.0}, coins, maxUnits, roster, random);
    if (alone.troops.empty()) continue;
    for (int width : {gridCells, static_cast<int>(std::ceil(std::sqrt(alone.total())))}) {
      if (attempt(alone, width)) return result;
      // The deadline can cut this pass short but maxTries cannot, although the tries made here
      // count towards it for the mixes.
      if (Clock::now() > deadline) return result;
    }
  }
  // Then random mixes of two or three open troops.
  std::uniform_int_distribution<int> pickTroop(0, open - 1);
  // The lower bound keeps every weight positive, because buy treats a weight of 0 as a type it
  // cannot afford.
  std::uniform_real_distribution<double> weight(0.2, 1.0);
  std::uniform_int_distribution<int> pickWidth(3, gridCells);
  while (open >= 2 && result.tries < options.maxTries && Clock::now() < deadline) {
    const int kinds = std::uniform_int_distribution<int>(2, std::min(3, open))(random);
    std::vector<int> types;
    while (static_cast<int>(types.size()) < kinds) {
      const int troop = pickTroop(random);
      // Draws again on a repeat so the types are distinct; this ends because kinds is never more
      // than the number of open troops.
      if (std::find(types.begin(), types.end(), troop) == types.end()) types.push_back(troop);
    }
    std::vector<double> weights;
    for (size_t i = 0; i < types.size(); ++i)
      weights.push_back(weight(random));
    const Army army = buy(types, weights, coins, maxUnits, roster, random);
    // Not even one unit of these: a try all the same, so a hopeless budget ends the search.
    if (army.troops.empty()) {
      ++result.tries;
      continue;
    }
    if (attempt(army, pickWidth(random))) return result;
  }
  return result;
}

}  // namespace game

// A thousand campaign battles back to back in one process: each level of "Level data" in turn,
// fought with its stored winning placement through the same headless path the solver and the
// level tests use. Resident memory is read after the first battles and then along the way; it
// must stay flat (no scene, prefab copy, agent or body outlives its battle).

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "app/HeadlessEngine.h"
#include "game/data/LevelData.h"
#include "game/solver/LevelBattle.h"
#include "game/solver/PlacementFile.h"
#include "platform/assets/Resources.h"

namespace {

using namespace game;

// Resident set size of this process, MiB (from /proc/self/statm).
double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_ThousandBattles(benchmark::State& state) {
  const int battles = static_cast<int>(state.range(0));
  app::setUpHeadlessEngine("assets");
  const auto data = platform::Resources::instance().load<LevelData>(kCampaignLevelData);
  const PlacementBook book = readPlacements("tools/content/level_solutions.json");
  const std::vector<StoredPlacement>& placements = book.at(kCampaignLevelData);
  std::map<std::string, LevelScene> scenes;
  for (const StoredPlacement& entry : placements) {
    const std::string& name = data->levels.at(static_cast<size_t>(entry.level - 1)).scene;
    if (!scenes.contains(name)) scenes.emplace(name, levelSceneFor(*data, entry.level - 1));
  }
  for (auto _ : state) {
    int won = 0;
    double after10 = 0.0, peak = 0.0;
    for (int i = 0; i < battles; ++i) {
      const StoredPlacement& entry = placements[static_cast<size_t>(i) % placements.size()];
      const int index = entry.level - 1;
      const LevelScene& scene = scenes.at(data->levels[static_cast<size_t>(index)].scene);
      BattleClock clock;
      clock.seed = static_cast<uint32_t>(i + 1);
      won += playLevel(*data, index, scene, entry.units, clock).won ? 1 : 0;
      const double rss = residentMiB();
      if (i == 9) after10 = rss;
      if (i >= 9) peak = std::max(peak, rss);
      if (i + 1 == 1 || i + 1 == 10 || (i + 1) % 100 == 0)
        state.counters["rss_MiB_after_" + std::to_string(i + 1)] = rss;
    }
    state.counters["battles"] = battles;
    state.counters["won"] = won;
    state.counters["rss_growth_MiB_after_10"] = peak - after10;
  }
}
BENCHMARK(BM_ThousandBattles)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

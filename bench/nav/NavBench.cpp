// Navmesh bake time and crowd cost per agent-update for battles of 2 × N soldiers on a 240 × 240
// hilly terrain (the battle of tests/platform/nav/NavScenes.h). Results and the command that made
// them: bench/nav/RESULTS.md.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/nav/NavMeshBuilder.h"
#include "tests/platform/nav/NavScenes.h"

namespace {

using namespace platform;

constexpr float kTerrainSize = 240.0f;
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr int kSteps = 600;  // 10 s of battle per measurement

const NavGeometry& terrain() {
  static const NavGeometry geometry = navscenes::hillyGround(kTerrainSize);
  return geometry;
}

std::shared_ptr<const NavMesh> terrainMesh() {
  static const std::shared_ptr<const NavMesh> mesh = [] {
    NavMeshResult r = NavMeshBuilder::bake(terrain());
    if (!r.ok()) std::abort();
    return r.mesh;
  }();
  return mesh;
}

// Arg: worker threads (0 = one per core, at most 8).
void BM_BakeTerrain(benchmark::State& state) {
  NavBakeSettings settings;
  settings.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    NavMeshResult r = NavMeshBuilder::bake(terrain(), settings);
    benchmark::DoNotOptimize(r.mesh);
  }
  state.counters["triangles"] = static_cast<double>(terrain().triangleCount());
}
BENCHMARK(BM_BakeTerrain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration = one 60 Hz update of the whole battle, every soldier re-aiming at its target
// first, as units do. Fixed iteration counts make every run cover the same seconds of the battle.
void battle(benchmark::State& state, float skipSeconds, int fullQualityMaxAgents) {
  const int perSide = static_cast<int>(state.range(0));
  NavCrowdSettings settings;
  if (fullQualityMaxAgents >= 0) settings.fullQualityMaxAgents = fullQualityMaxAgents;
  navscenes::Battle b = navscenes::Battle::make(terrainMesh(), perSide, kTerrainSize, settings);
  for (int s = 0; s < static_cast<int>(skipSeconds / kStepSeconds); ++s)
    b.step(kStepSeconds);
  for (auto _ : state)
    b.step(kStepSeconds);
  const double agents = 2.0 * perSide;
  state.counters["agents"] = agents;
  state.counters["per_agent_update"] =
      benchmark::Counter(agents * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The first 10 s: the armies march and the front lines meet.
void BM_BattleMarch(benchmark::State& state) {
  battle(state, 0.0f, -1);
}
BENCHMARK(BM_BattleMarch)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);

// 16 s to 26 s: everyone is in the melee or pressing towards it (nobody dies here).
void BM_BattleMelee(benchmark::State& state) {
  battle(state, 16.0f, -1);
}
BENCHMARK(BM_BattleMelee)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);

// The melee with large-crowd steering at every count, to see how the cost per agent scales.
void BM_BattleMeleeCrowdSteering(benchmark::State& state) {
  battle(state, 16.0f, 0);
}
BENCHMARK(BM_BattleMeleeCrowdSteering)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Cost per agent of NavSystem::afterUpdate (field sync, crowd update, transforms written back) in a
// scene battle of 2 × N NavMeshAgents chasing each other: the battle of bench_nav's BM_Battle*
// (tests/platform/nav/NavScenes.h) on a Terrain of the same hills, so the two compare directly.
// Run a release build:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target bench_nav_system bench_nav
//   build-rel/bench/nav/bench_nav_system; build-rel/bench/nav/bench_nav
//   --benchmark_filter=BM_Battle

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"
#include "tests/platform/nav/NavScenes.h"

namespace {

using namespace platform;

constexpr float kTerrainSize = 240.0f;
constexpr int kResolution = 241;  // one sample per world unit, as navscenes::hillyGround
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr int kSteps = 600;  // 10 s of battle per measurement

struct SceneBattle {
  std::unique_ptr<Scene> scene = std::make_unique<Scene>("Battle");
  std::vector<NavMeshAgent*> soldiers;  // army A, then army B
  std::vector<Transform*> targets;
  NavSystem* nav = nullptr;

  explicit SceneBattle(int perSide) {
    GameObject& ground = scene->createObject("Ground");
    ground.setTag(NavSystem::kGroundTag);
    ground.transform().setPosition({kTerrainSize * 0.5f, 0.0f, kTerrainSize * 0.5f});
    Terrain& terrain = ground.addComponent<Terrain>();
    terrain.size = {kTerrainSize, kTerrainSize};
    terrain.resolution = kResolution;
    terrain.heights.resize(static_cast<size_t>(kResolution) * kResolution);
    for (int iz = 0; iz < kResolution; ++iz) {
      for (int ix = 0; ix < kResolution; ++ix) {
        terrain.heights[static_cast<size_t>(iz) * kResolution + static_cast<size_t>(ix)] =
            navscenes::hillHeight(static_cast<float>(ix), static_cast<float>(iz));
      }
    }

    // The formations of navscenes::Battle.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(perSide))));
    const float spacing = 2.0f, frontGap = 12.0f, centerZ = kTerrainSize * 0.5f;
    for (int side = 0; side < 2; ++side) {
      const float front = kTerrainSize * 0.5f + (side == 0 ? -frontGap : frontGap) * 0.5f;
      const float back = side == 0 ? -spacing : spacing;
      for (int i = 0; i < perSide; ++i) {
        const int row = i / columns, column = i % columns;
        const float x = front + back * static_cast<float>(row);
        const float z = centerZ + (static_cast<float>(column) - (columns - 1) * 0.5f) * spacing;
        GameObject& unit = scene->createObject("Unit");
        unit.transform().setPosition({x, navscenes::hillHeight(x, z), z});
        NavMeshAgent& agent = unit.addComponent<NavMeshAgent>();
        agent.speed = 3.5f;
        agent.acceleration = 8.0f;
        agent.stoppingDistance = 1.5f;
        soldiers.push_back(&agent);
      }
    }
    for (int i = 0; i < 2 * perSide; ++i) {
      const int first = i < perSide ? perSide : 0;
      const Vec3 at = soldiers[static_cast<size_t>(i)]->transform().position();
      int best = first;
      for (int j = first; j < first + perSide; ++j) {
        const auto distance = [&](int k) {
          return glm::distance(at, soldiers[static_cast<size_t>(k)]->transform().position());
        };
        if (distance(j) < distance(best)) best = j;
      }
      targets.push_back(&soldiers[static_cast<size_t>(best)]->transform());
    }
    nav = &scene->system<NavSystem>();
  }

  // One physics step of chasing (every soldier re-aims, as a unit does), then the frame's nav.
  void step(float dt) {
    for (size_t i = 0; i < soldiers.size(); ++i)
      soldiers[i]->setDestination(targets[i]->position());
    nav->afterUpdate(dt);
  }
};

// One iteration = one 60 Hz frame; fixed iteration counts make every run cover the same seconds
// of the battle as bench_nav's BM_BattleMarch and BM_BattleMelee.
void sceneBattle(benchmark::State& state, float skipSeconds) {
  registerNavComponents();
  NavSystem::setCacheDirectory("");  // bake once per process, keep it in memory
  const int perSide = static_cast<int>(state.range(0));
  SceneBattle battle(perSide);
  for (int s = 0; s < static_cast<int>(skipSeconds / kStepSeconds); ++s)
    battle.step(kStepSeconds);
  for (auto _ : state)
    battle.step(kStepSeconds);
  const double agents = 2.0 * perSide;
  state.counters["agents"] = agents;
  state.counters["per_agent_update"] =
      benchmark::Counter(agents * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The first 10 s: the armies march and the front lines meet.
void BM_SceneBattleMarch(benchmark::State& state) {
  sceneBattle(state, 0.0f);
}
BENCHMARK(BM_SceneBattleMarch)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);

// 16 s to 26 s: everyone is in the melee or pressing towards it.
void BM_SceneBattleMelee(benchmark::State& state) {
  sceneBattle(state, 16.0f);
}
BENCHMARK(BM_SceneBattleMelee)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2500)
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);

}  // namespace

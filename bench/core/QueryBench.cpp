// Tag queries over a crowded scene: the head count must not scan; the nearest-by-tag search is the
// brute-force walk units use when they look for a target.

#include <benchmark/benchmark.h>

#include <limits>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

// `count` objects, half "Knight" and half "Enemy", spread over a 200 × 200 field.
void populate(Scene& scene, int count) {
  Random::setSeed(7);
  for (int i = 0; i < count; ++i) {
    GameObject& o = scene.createObject("Unit");
    o.setTag(i % 2 == 0 ? "Knight" : "Enemy");
    o.transform().localPosition = {Random::range(-100, 100), 0, Random::range(-100, 100)};
  }
}

void BM_HeadCountByTag(benchmark::State& state) {
  Scene scene;
  populate(scene, static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(scene.countWithTag("Enemy"));
  state.SetLabel("objects=" + std::to_string(state.range(0)));
}
BENCHMARK(BM_HeadCountByTag)->Arg(100)->Arg(10000);

void BM_NearestByTag(benchmark::State& state) {
  Scene scene;
  populate(scene, static_cast<int>(state.range(0)));
  const Vec3 from{3, 0, -7};
  for (auto _ : state) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (GameObject* o : scene.findWithTag("Enemy")) {
      const float d = glm::distance(from, o->transform().position());
      if (d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) / 2);
}
BENCHMARK(BM_NearestByTag)->Arg(100)->Arg(10000);

}  // namespace

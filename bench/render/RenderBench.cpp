// Frame time of the renderer offscreen at 1280 × 720 for armies of unit-like figures (six primitive
// parts each), per unit, with the draw calls a frame takes. Runs on whatever GL the offscreen
// driver gives (llvmpipe here); see README.md beside this file for the results.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/render/DrawBatcher.h"
#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderScenes.h"

namespace platform {
namespace {

constexpr glm::ivec2 kSize{1280, 720};

struct Gl {
  std::unique_ptr<RenderContext> context;
  std::unique_ptr<Renderer> renderer;
  std::string error;
};

Gl& gl() {
  static Gl instance = [] {
    Gl g;
    RenderContextResult opened = RenderContext::openOffscreen(kSize);
    g.error = opened.error;
    g.context = std::move(opened.context);
    if (g.context) g.renderer = std::make_unique<Renderer>(*g.context);
    return g;
  }();
  return instance;
}

// Arguments: units, multisample samples, shadow cascades (-1: shadows off).
void BM_BattlefieldFrame(benchmark::State& state) {
  Gl& g = gl();
  if (!g.renderer) {
    state.SkipWithError(("no offscreen GL context: " + g.error).c_str());
    return;
  }
  const int units = static_cast<int>(state.range(0));
  RendererSettings settings;
  settings.msaaSamples = static_cast<int>(state.range(1));
  g.renderer->setSettings(settings);
  RenderFrame frame = scenes::battlefield(*g.renderer, units, kSize);
  frame.shadows.enabled = state.range(2) >= 0;
  frame.shadows.cascades = static_cast<int>(std::max<std::int64_t>(state.range(2), 0));

  g.renderer->render(frame);  // warm-up: buffers and shadow maps reach their size
  g.renderer->finish();
  for (auto _ : state) {
    g.renderer->render(frame);
    g.renderer->finish();
  }
  const RenderStats& stats = g.renderer->stats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["instances"] = stats.instances;
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["perUnit"] = benchmark::Counter(
      units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BattlefieldFrame)
    ->ArgNames({"units", "msaa", "cascades"})
    // Default quality: 4× multisampling, two shadow cascades.
    ->Args({200, 4, 2})
    ->Args({1000, 4, 2})
    ->Args({4000, 4, 2})
    // Lowest quality: no multisampling, no shadows.
    ->Args({200, 0, -1})
    ->Args({1000, 0, -1})
    ->Args({4000, 0, -1})
    // Four cascades; and the ground and sky alone, the cost of filling the screen.
    ->Args({1000, 4, 4})
    ->Args({0, 0, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The renderer's own CPU work per frame, without GL: culling, level of detail, instancing groups
// and per-cascade caster lists for the same battlefields.
void BM_BatchBattlefield(benchmark::State& state) {
  Gl& g = gl();
  if (!g.renderer) {
    state.SkipWithError(("no offscreen GL context: " + g.error).c_str());
    return;
  }
  const int units = static_cast<int>(state.range(0));
  const RenderFrame frame = scenes::battlefield(*g.renderer, units, kSize);
  // Every mesh a live sphere of radius 1: the batcher's work does not depend on the shapes.
  auto meshes = [](MeshHandle handle, DrawBatcher::MeshInfo& info) {
    info = {};
    info.slot = handle.index;
    info.bounds = {glm::vec3(0.0f), 1.0f};
    return true;
  };
  auto textures = [](TextureHandle) { return 0u; };
  const float aspect = static_cast<float>(kSize.x) / static_cast<float>(kSize.y);
  const glm::mat4 viewProjection = projectionMatrix(frame.camera, aspect) *
                                   viewMatrix(frame.camera.position, frame.camera.rotation);
  const glm::vec3 forward = frame.camera.rotation * glm::vec3(0, 0, 1);
  DrawBatcher batcher;
  for (auto _ : state) {
    batcher.prepare(frame.meshes, meshes, textures);
    const auto cascades = computeShadowCascades(frame.camera, aspect, frame.shadows,
                                                frame.light.direction, batcher.casterBounds());
    batcher.build(frame.meshes, Frustum::fromMatrix(viewProjection), frame.camera.position, forward,
                  600.0f, cascades);
    benchmark::DoNotOptimize(batcher.instances().data());
  }
  state.counters["perUnit"] = benchmark::Counter(
      units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BatchBattlefield)
    ->ArgName("units")
    ->Arg(200)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform

BENCHMARK_MAIN();

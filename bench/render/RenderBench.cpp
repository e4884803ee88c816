// Frame time of the renderer offscreen at 1280 × 720, per unit, with the draw calls a frame takes:
// armies of the game's own unit prefabs drawn through the scene renderer as a battle shows them,
// and armies of unit-like figures (six primitive parts each) handed to the renderer directly.
// Runs on whatever GL the offscreen driver gives (llvmpipe here); see RESULTS.md beside this file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/battle/BattleSetup.h"
#include "game/battle/BattleStage.h"
#include "platform/input/Input.h"
#include "platform/render/DrawBatcher.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/scene/RenderQuality.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/time/FrameLoop.h"
#include "tests/game/battle/BattleFixture.h"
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

// The game's units on a battlefield, a second into the battle (both armies running at each other):
// the scene walk, the frame description and its drawing, as a frame of the game pays for them.
// Arguments: units in all (half a side), troops per side (1: swordsmen against swordsmen; 4: the
// four first troops in turn), quality level (3 "High", the default; 0 "Very Low").
void BM_TroopFrame(benchmark::State& state) {
  Gl& g = gl();
  if (!g.renderer) {
    state.SkipWithError(("no offscreen GL context: " + g.error).c_str());
    return;
  }
  const int units = static_cast<int>(state.range(0));
  const int troops = static_cast<int>(state.range(1));
  // 1: the patterned ground and the units' contact shadows; 0: a plain ground without them, the
  // look before those two, for a comparison within one build and one machine state.
  const bool look = state.range(3) != 0;
  const RenderQuality saved = RenderQuality::current();
  RenderQuality::current().setLevel(static_cast<int>(state.range(2)));

  const std::vector<std::string> knights{"Swordsman", "Peasant", "Bowman", "Spearman"};
  const std::vector<std::string> enemies{"EnemySwordsman", "EnemyPeasant", "EnemyBowman",
                                         "EnemySpearman"};
  const int perSide = units / 2;
  const int columns = std::max(10, static_cast<int>(std::sqrt(static_cast<float>(perSide)) * 1.5f));
  const float spacing = 2.0f;
  const float width = static_cast<float>(columns) * spacing;
  const float depth =
      std::ceil(static_cast<float>(perSide) / static_cast<float>(columns)) * spacing;
  const float front = depth * 0.5f + 8.0f;  // x of each formation's centre
  const float field = std::max(width, 2.0f * (front + depth * 0.5f)) + 20.0f;

  testing_support::BattleFixture battle(5, {.size = std::max(120.0f, field),
                                            .relief = 0.0f,
                                            .withCamera = true,
                                            .groundPattern = look ? "grass" : ""});
  platform::Input::instance().setScreenSize(kSize.x, kSize.y);
  game::spawnArmy(battle.scene, {std::vector(knights.begin(), knights.begin() + troops),
                                 perSide,
                                 {-front, 0, 0},
                                 spacing,
                                 columns,
                                 90,
                                 "Knight"});
  game::spawnArmy(battle.scene, {std::vector(enemies.begin(), enemies.begin() + troops),
                                 perSide,
                                 {front, 0, 0},
                                 spacing,
                                 columns,
                                 270,
                                 "Enemy"});
  // From the side of the field, high enough to see every rank of both armies.
  GameObject* camera = battle.scene.find("Main Camera");
  const glm::vec3 eye{0.0f, field * 0.45f, -field * 0.68f};
  camera->transform().localPosition = eye;
  camera->transform().localRotation = lookAlong(-eye);
  battle.simulate(1.0f);
  if (!look) {
    for (ContactShadow* shadow : battle.scene.findObjectsOfType<ContactShadow>())
      shadow->setEnabled(false);
  }

  SceneRenderer sceneRenderer(*g.renderer);
  g.renderer->render(sceneRenderer.build(battle.scene, kSize));  // warm-up: uploads, map sizes
  g.renderer->finish();
  double buildSeconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const RenderFrame& frame = sceneRenderer.build(battle.scene, kSize);
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g.renderer->render(frame);
    g.renderer->finish();
  }
  const RenderStats& stats = g.renderer->stats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["shadowCalls"] = stats.shadowDrawCalls;
  state.counters["meshes"] = sceneRenderer.stats().meshes;
  state.counters["culled"] = stats.culled;
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["groundShadows"] = sceneRenderer.stats().groundShadows;
  state.counters["sceneBuild_ms"] =
      buildSeconds * 1e3 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["perUnit"] = benchmark::Counter(
      units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  RenderQuality::current() = saved;
}

// The battle `ironfield --battle N` stages (the "Battlefield" scene file with N a side), four
// seconds in, when the fronts have met: a frame as a player watching it pays for it, from the
// scene's own camera. Argument: units a side.
void BM_StagedBattleFrame(benchmark::State& state) {
  Renderer* renderer = gl().renderer.get();
  if (!renderer) return state.SkipWithError(("no offscreen GL context: " + gl().error).c_str());
  testing_support::prepareBattleEngine(5);
  platform::Input::instance().setScreenSize(kSize.x, kSize.y);
  std::unique_ptr<Scene> battle = game::loadStagedBattle(static_cast<int>(state.range(0)));
  FrameLoop loop;
  for (int frame = 0; frame < 4 * 60; ++frame)
    loop.frame(*battle, 1.0f / 60.0f);
  SceneRenderer view(*renderer);
  // The first frame uploads meshes and sizes the shadow maps: left out.
  for (bool warm = false; auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      renderer->render(view.build(*battle, kSize));
      renderer->finish();
      state.ResumeTiming();
      warm = true;
    }
    renderer->render(view.build(*battle, kSize));
    renderer->finish();
  }
  state.counters["drawCalls"] = renderer->stats().drawCalls;
  state.counters["units"] = battle->countWithTag("Knight") + battle->countWithTag("Enemy");
}
BENCHMARK(BM_StagedBattleFrame)->ArgName("perSide")->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TroopFrame)
    ->ArgNames({"units", "troops", "quality", "look"})
    ->Args({200, 1, 3, 1})
    ->Args({1000, 1, 3, 1})
    ->Args({4000, 1, 3, 1})
    ->Args({4000, 1, 3, 0})
    ->Args({200, 4, 3, 1})
    ->Args({1000, 4, 3, 1})
    ->Args({4000, 4, 3, 1})
    ->Args({4000, 4, 3, 0})
    ->Args({200, 1, 0, 1})
    ->Args({1000, 1, 0, 1})
    ->Args({4000, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

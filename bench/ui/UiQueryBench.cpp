// "Is the pointer over the UI?" asked K times in one frame of the Desert placement scene (the
// scene file as the game loads it, every component registered, laid out by a few headless
// frames). During a frame the questions share one hit-test draw list; between frames each one
// builds its own, which is what every question cost before they shared one.
//
//   taskset -c 2 build/release/bench/ui/bench_ui

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTree.h"

namespace {

std::unique_ptr<platform::Scene> placementScene() {
  static const bool registered = [] {
    app::registerAllComponents();
    platform::Audio::configure(false);
    platform::Resources::instance().setRoot(platform::Resources::defaultRoot());
    platform::Input::instance().setScreenSize(1280, 720);
    return true;
  }();
  (void)registered;
  const std::filesystem::path file =
      platform::Resources::defaultRoot() / "scenes" / "Desert.scene.json";
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto scene =
      platform::SceneFile::buildScene("Desert", platform::Json::parse(text), file.string());
  platform::FrameLoop loop;
  for (int i = 0; i < 5; ++i) {
    platform::Input::instance().beginFrame();
    loop.frame(*scene, 1.0f / 60.0f);
  }
  return scene;
}

void ask(benchmark::State& state, bool inFrame) {
  std::unique_ptr<platform::Scene> scene = placementScene();
  auto& events = scene->system<platform::ui::EventSystem>();
  const int questions = static_cast<int>(state.range(0));
  const int buildsBefore = events.pointerDrawListBuilds();
  for (auto _ : state) {
    if (inFrame) ++platform::Time::frameCount;  // the next frame's updates
    for (int i = 0; i < questions; ++i)
      benchmark::DoNotOptimize(events.isPointerOverUI());
  }
  state.counters["builds_per_frame"] =
      benchmark::Counter(static_cast<double>(events.pointerDrawListBuilds() - buildsBefore) /
                         static_cast<double>(state.iterations()));
  state.counters["ui_graphics"] =
      static_cast<double>(platform::ui::collectUiDrawList(*scene).size());
}

void BM_OverUiDuringAFrame(benchmark::State& state) {
  ask(state, true);
}
void BM_OverUiBetweenFrames(benchmark::State& state) {
  ask(state, false);
}
BENCHMARK(BM_OverUiDuringAFrame)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_OverUiBetweenFrames)->Arg(1)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();

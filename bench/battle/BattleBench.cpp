// Battles of N against N with the headless frame step (1/60 s) and the physics step (0.02 s):
// simulated seconds per wall second, wall time per unit-step, and where the time goes.
//
//   script/bench battle

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <typeinfo>

#include "game/battle/BattleSetup.h"
#include "platform/core/Time.h"
#include "tests/game/battle/BattleFixture.h"

using namespace game;
using Clock = std::chrono::steady_clock;

namespace {

// One frame as the frame loop runs it, timing each phase and each scene system.
class TimedLoop {
 public:
  explicit TimedLoop(platform::Scene& scene) : scene_(scene) {}

  void frame(float dt) {
    using platform::Time;
    Time::frameCount += 1;
    Time::time += dt;
    Time::deltaTime = dt;
    time("unit logic", [&] { scene_.runPendingStarts(); });
    accumulator_ += dt;
    while (accumulator_ >= Time::fixedDeltaTime - 1e-9) {
      accumulator_ -= Time::fixedDeltaTime;
      ++steps_;
      Time::deltaTime = Time::fixedDeltaTime;
      time("unit logic", [&] { scene_.runFixedUpdate(); });
      for (platform::SceneSystem* s : std::vector(scene_.systems()))
        time(name(*s), [&] { s->fixedStep(Time::fixedDeltaTime); });
    }
    Time::deltaTime = dt;
    time("unit logic", [&] { scene_.runUpdate(); });
    for (platform::SceneSystem* s : std::vector(scene_.systems())) time(name(*s), [&] { s->afterUpdate(dt); });
    time("unit logic", [&] { scene_.runLateUpdate(); });
    for (platform::SceneSystem* s : std::vector(scene_.systems())) time(name(*s), [&] { s->endOfFrame(); });
    time("destroy", [&] { scene_.flushDestroyed(); });
  }
  std::map<std::string, double>& seconds() { return seconds_; }
  long steps() const { return steps_; }

 private:
  static std::string name(const platform::SceneSystem& s) {
    const std::string raw = typeid(s).name();
    if (raw.find("PhysicsSystem") != std::string::npos) return "physics";
    if (raw.find("NavSystem") != std::string::npos) return "crowd";
    if (raw.find("Scheduler") != std::string::npos) return "timers+queries";
    if (raw.find("OpponentIndex") != std::string::npos) return "queries";
    return "other";
  }
  template <class F>
  void time(const std::string& what, F&& f) {
    const auto start = Clock::now();
    f();
    seconds_[what] += std::chrono::duration<double>(Clock::now() - start).count();
  }
  platform::Scene& scene_;
  double accumulator_ = 0.0;
  long steps_ = 0;
  std::map<std::string, double> seconds_;
};

void BM_Battle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float simulated = 10.0f;  // seconds of battle measured per iteration
  double wall = 0.0, unitSteps = 0.0;
  std::map<std::string, double> phases;
  for (auto _ : state) {
    testing_support::BattleFixture f(7, {.size = std::max(120.0f, std::sqrt(static_cast<float>(n)) * 7.0f), .relief = 0.8f, .withCamera = true});
    const int columns = std::max(10, static_cast<int>(std::sqrt(static_cast<float>(n)) * 1.5f));
    spawnArmy(f.scene, {{"Swordsman", "Spearman", "Bowman", "Peasant"}, n, {-14, 0, 0}, 2.0f, columns, 90, "Knight"});
    spawnArmy(f.scene, {{"EnemyPeasant", "EnemySwordsman", "EnemyBowman", "EnemySpearman"}, n, {14, 0, 0}, 2.0f, columns, 270, "Enemy"});
    TimedLoop loop(f.scene);
    const int frames = static_cast<int>(simulated * 60.0f);
    double units = 0.0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
      const long before = loop.steps();
      loop.frame(1.0f / 60.0f);
      units += static_cast<double>(loop.steps() - before) *
               (f.scene.countWithTag("Knight") + f.scene.countWithTag("Enemy"));
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    unitSteps += units;
    for (auto& [k, v] : loop.seconds()) phases[k] += v;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["sim_s_per_wall_s"] = simulated * iterations / wall;
  state.counters["us_per_unit_step"] = wall / unitSteps * 1e6;
  for (auto& [k, v] : phases) state.counters[k + "_%"] = 100.0 * v / wall;
}
BENCHMARK(BM_Battle)->Arg(50)->Arg(200)->Arg(1000)->Arg(2500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

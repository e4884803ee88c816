// Battles of N against N with the headless frame step (1/60 s) and the physics step (0.02 s):
// simulated seconds per wall second, wall time per unit-step, and where the time goes. Each battle
// is the one `ironfield --battle N` stages: the "Battlefield" scene file built by the scene loader.
//
//   script/bench battle
//   taskset -c 2 build/bench/bench/battle/bench_battle      (one core, as the targets are set)
//
// Counters (per benchmark):
//   sim_s_per_wall_s   simulated seconds of battle per wall second
//   us_per_unit_step   wall time divided by (physics steps x units alive in that step)
//   sim_s_per_cpu_s, cpu_us_per_unit_step   the same in this thread's CPU time (equal to the
//                      wall figures on an idle core; the truer cost when the core is shared)
//   <phase>_us         wall time per unit-step of one phase of the frame:
//     crowd       NavSystem (crowd steering, path requests, moving the agents' transforms)
//     physics     PhysicsSystem (transform sync, Bullet step, arrow sweeps, contact delivery)
//     unit logic  every behaviour's start/fixedUpdate/update/lateUpdate (units, archers, arrows,
//                 animators, particles, health bars)
//     queries     nearest-opponent searches (inside the target timers)
//     timers      the scheduler's timers and sequences, less the queries they make
//     destroy     removing destroyed objects at the end of the frame
//   alive_start, alive_end   units of both sides at the start and the end of the measured time
//   end_digest         digest of the survivors' positions at the end (same build, same battle:
//                      same value; read it from --benchmark_format=json)
//   kb_per_unit        resident memory the battle added (scene, units, physics, crowd) at the
//                      end, per unit spawned
//
// BM_BattleThreads/N/W runs the same battle with the crowd on W worker threads besides the main
// one: pin it to W + 1 cores (taskset -c 10-13 for W = 3) and compare sim_s_per_wall_s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>
#include <fstream>

#include "game/battle/BattleDemo.h"
#include "game/battle/BattleStage.h"
#include "game/battle/OpponentIndex.h"
#include "platform/core/Time.h"
#include "platform/jobs/JobSystem.h"
#include "platform/nav/NavSystem.h"
#include "platform/time/FrameLoop.h"
#include "tests/game/battle/BattleFixture.h"

using namespace game;
using Clock = std::chrono::steady_clock;

namespace {

// One frame exactly as platform::FrameLoop runs it, timing each phase and each scene system.
class TimedLoop {
 public:
  explicit TimedLoop(platform::Scene& scene) : scene_(scene) {}

  void frame(float dt) {
    using platform::Time;
    Time::frameCount += 1;
    Time::unscaledDeltaTime = dt;
    Time::realtimeSinceStartup += dt;
    const float scaled = dt * std::max(0.0f, Time::timeScale);
    Time::time += scaled;
    time("unit logic", [&] { scene_.runPendingStarts(); });
    accumulator_ += scaled;
    const double step = Time::fixedDeltaTime;
    int steps = 0;
    while (accumulator_ >= step - 1e-9 && steps < platform::FrameLoop::kMaxStepsPerFrame) {
      accumulator_ -= step;
      ++steps;
      ++steps_;
      Time::deltaTime = Time::fixedDeltaTime;
      time("unit logic", [&] { scene_.runFixedUpdate(); });
      for (platform::SceneSystem* s : std::vector(scene_.systems()))
        time(name(*s), [&] { s->fixedStep(Time::fixedDeltaTime); });
      time("unit logic", [&] { scene_.runPendingStarts(); });
    }
    if (steps == platform::FrameLoop::kMaxStepsPerFrame)
      accumulator_ = std::min(accumulator_, step);
    Time::deltaTime = scaled;
    time("unit logic", [&] {
      scene_.runPendingStarts();
      scene_.runUpdate();
    });
    for (platform::SceneSystem* s : std::vector(scene_.systems()))
      time(name(*s), [&] { s->afterUpdate(scaled); });
    time("unit logic", [&] { scene_.runLateUpdate(); });
    for (platform::SceneSystem* s : std::vector(scene_.systems()))
      time(name(*s), [&] { s->endOfFrame(); });
    time("destroy", [&] { scene_.flushDestroyed(); });
  }
  std::map<std::string, double>& seconds() { return seconds_; }
  long steps() const { return steps_; }

 private:
  static std::string name(const platform::SceneSystem& s) {
    const std::string raw = typeid(s).name();
    if (raw.find("PhysicsSystem") != std::string::npos) return "physics";
    if (raw.find("NavSystem") != std::string::npos) return "crowd";
    if (raw.find("Scheduler") != std::string::npos) return "timers";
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

// CPU time of this thread: on a core shared with other work it still shows what the battle costs.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident memory of the process, KiB.
double residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

int alive(platform::Scene& scene) {
  return scene.countWithTag("Knight") + scene.countWithTag("Enemy");
}

// A 32-bit digest of where every unit left standing is (exact bits, in tag-query order): an
// optimisation that changes how the battle goes changes it.
double stateDigest(platform::Scene& scene) {
  uint32_t h = 2166136261u;
  for (const char* tag : {"Knight", "Enemy"}) {
    for (platform::GameObject* unit : scene.findWithTag(tag)) {
      const platform::Vec3 p = unit->transform().position();
      uint32_t bits[3];
      std::memcpy(bits, &p, sizeof(bits));
      for (uint32_t b : bits)
        h = (h ^ b) * 16777619u;
    }
  }
  return static_cast<double>(h);
}

void runBattle(benchmark::State& state, int n) {
  const float simulated = 10.0f;  // seconds of battle measured per iteration
  double wall = 0.0, cpu = 0.0, unitSteps = 0.0;
  int aliveStart = 0, aliveEnd = 0;
  double digest = 0.0;
  std::map<std::string, double> phases;
  double kbPerUnit = 0.0;
  for (auto _ : state) {
    testing_support::prepareBattleEngine(7);
    const double memoryBefore = residentKiB();
    std::unique_ptr<platform::Scene> battle = loadStagedBattle(n);
    platform::Scene& scene = *battle;
    auto* demo = scene.findObjectOfType<BattleDemo>();
    demo->report = false;
    demo->quitWhenDone = false;
    scene.runPendingStarts();  // the demo spawns both armies
    OpponentIndex& index = scene.system<OpponentIndex>();
    index.timeQueries = true;
    TimedLoop loop(scene);
    const int frames = static_cast<int>(simulated * 60.0f);
    double units = 0.0;
    aliveStart = alive(scene);
    const auto start = Clock::now();
    const double cpuStart = threadSeconds();
    for (int i = 0; i < frames; ++i) {
      const long before = loop.steps();
      loop.frame(1.0f / 60.0f);
      units += static_cast<double>(loop.steps() - before) * alive(scene);
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    cpu += threadSeconds() - cpuStart;
    aliveEnd = alive(scene);
    digest = stateDigest(scene);
    kbPerUnit = (residentKiB() - memoryBefore) / (2.0 * n);
    unitSteps += units;
    for (auto& [k, v] : loop.seconds())
      phases[k] += v;
    // The searches run inside the target timers: count them apart.
    phases["queries"] += index.querySeconds();
    phases["timers"] -= index.querySeconds();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["sim_s_per_wall_s"] = simulated * iterations / wall;
  state.counters["us_per_unit_step"] = wall / unitSteps * 1e6;
  state.counters["sim_s_per_cpu_s"] = simulated * iterations / cpu;
  state.counters["cpu_us_per_unit_step"] = cpu / unitSteps * 1e6;
  for (auto& [k, v] : phases)
    state.counters[k + "_us"] = v / unitSteps * 1e6;
  state.counters["alive_start"] = aliveStart;
  state.counters["alive_end"] = aliveEnd;
  state.counters["end_digest"] = digest;
  state.counters["kb_per_unit"] = kbPerUnit;
}

void BM_Battle(benchmark::State& state) {
  runBattle(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Battle)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same battles with the crowd's per-agent work on a pool of worker threads (the second
// argument; 0 runs it through the pool's inline path). Compare wall time with BM_Battle on more
// cores; the digest must be BM_Battle's.
void BM_BattleThreads(benchmark::State& state) {
  platform::JobSystem jobs(static_cast<int>(state.range(1)));
  platform::NavSystem::setJobSystem(&jobs);
  runBattle(state, static_cast<int>(state.range(0)));
  platform::NavSystem::setJobSystem(nullptr);
}
BENCHMARK(BM_BattleThreads)
    ->Args({50, 3})
    ->Args({1000, 3})
    ->Args({5000, 3})
    ->Args({1000, 2})
    ->Args({5000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

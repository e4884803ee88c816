// Step cost of a battle-sized world: N kinematic unit capsules walking on a height field (moved by
// hand every step, as navigation does) and 100 arrows in flight, re-launched when 3 s old.
// Reported per body per step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsWorld.h"

namespace {

using platform::BodyDef;
using platform::BodyId;
using platform::PhysicsWorld;

constexpr float kStep = 0.02f;
constexpr int kArrowCount = 100;
constexpr int kArrowLifeSteps = 150;  // 3 s
constexpr float kSpacing = 1.5f;      // between unit start positions, world units
constexpr uint32_t kGroundLayer = 0;
constexpr uint32_t kUnitLayer = 1;
constexpr uint32_t kArrowLayer = 2;

float groundHeight(float x, float z) {
  return 0.5f * std::sin(0.15f * x) * std::cos(0.1f * z);
}

class Battle {
 public:
  Battle(int unitCount, bool unitsTouchGround) : random_(1234) {
    if (!unitsTouchGround) world_.setLayersCollide(kUnitLayer, kGroundLayer, false);
    const int perRow = int(std::ceil(std::sqrt(float(unitCount))));
    side_ = float(perRow) * kSpacing + 4.0f;
    platform::HeightFieldShape field;
    field.countX = int(side_) + 1;
    field.countZ = int(side_) + 1;
    field.heights.resize(size_t(field.countX) * size_t(field.countZ));
    for (int z = 0; z < field.countZ; ++z) {
      for (int x = 0; x < field.countX; ++x) {
        field.heights[size_t(z * field.countX + x)] = groundHeight(float(x), float(z));
      }
    }
    BodyDef ground;
    ground.shape = field;
    ground.layer = kGroundLayer;
    world_.createBody(ground);

    for (int i = 0; i < unitCount; ++i) {
      BodyDef def;
      def.shape = platform::CapsuleShape{0.4f, 1.8f};
      def.center = {0.0f, 0.9f, 0.0f};
      def.kinematic = true;
      def.trigger = true;
      def.layer = kUnitLayer;
      def.userId = uint64_t(i + 1);
      base_.push_back(
          {2.0f + float(i % perRow) * kSpacing, 0.0f, 2.0f + float(i / perRow) * kSpacing});
      def.position = unitPosition(i, 0.0f);
      units_.push_back(world_.createBody(def));
    }
    for (int i = 0; i < kArrowCount; ++i) {
      // Staggered ages, so arrows are re-launched a few per step.
      arrows_.push_back({launchArrow(), i * kArrowLifeSteps / kArrowCount});
    }
  }

  void step() {
    ++stepCount_;
    const float t = float(stepCount_) * kStep;
    for (size_t i = 0; i < units_.size(); ++i) {
      world_.setTransform(units_[i], unitPosition(int(i), t), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    for (Arrow& arrow : arrows_) {
      if (++arrow.age < kArrowLifeSteps) continue;
      world_.destroyBody(arrow.body);
      arrow = {launchArrow(), 0};
    }
    world_.step(kStep);
    benchmark::DoNotOptimize(world_.contactBegins().size());
  }

  size_t bodyCount() const { return units_.size() + arrows_.size(); }

 private:
  struct Arrow {
    BodyId body;
    int age;
  };

  // Wandering on a small loop around the start position, on the ground.
  glm::vec3 unitPosition(int i, float t) const {
    const glm::vec3& b = base_[size_t(i)];
    const float x = b.x + 0.6f * std::sin(1.3f * t + float(i));
    const float z = b.z + 0.6f * std::cos(0.9f * t + 0.7f * float(i));
    return {x, groundHeight(x, z), z};
  }

  // From one random unit towards another, with the archer's launch force.
  BodyId launchArrow() {
    std::uniform_int_distribution<size_t> pick(0, units_.empty() ? 0 : units_.size() - 1);
    glm::vec3 from{side_ * 0.5f, 1.5f, 1.0f};
    glm::vec3 to{side_ * 0.5f, 0.0f, side_ - 1.0f};
    if (!units_.empty()) {
      from = world_.getTransform(units_[pick(random_)])->position + glm::vec3(0.0f, 1.5f, 0.0f);
      to = world_.getTransform(units_[pick(random_)])->position;
    }
    glm::vec3 flat = to - from;
    flat.y = 0.0f;
    const float yaw = std::atan2(flat.x, flat.z);
    const glm::quat facing = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    const float d = glm::length(to - from);
    const glm::vec3 localForce(0.0f, d * 12.0f + (to.y - from.y) * 45.0f, d * 55.0f);
    BodyDef def;
    def.shape = platform::BoxShape{{0.02f, 0.02f, 0.3f}};
    def.position = from + facing * glm::vec3(0.0f, 0.0f, 0.6f);
    def.rotation = facing;
    def.mass = 0.1f;
    def.trigger = true;
    def.bullet = true;
    def.layer = kArrowLayer;
    const BodyId id = world_.createBody(def);
    world_.addForce(id, facing * localForce);
    return id;
  }

  PhysicsWorld world_;
  std::mt19937 random_;
  float side_ = 0.0f;
  std::vector<glm::vec3> base_;
  std::vector<BodyId> units_;
  std::vector<Arrow> arrows_;
  int stepCount_ = 0;
};

void stepBattle(benchmark::State& state) {
  Battle battle(int(state.range(0)), state.range(1) != 0);
  // Settle: every unit has met the ground and its neighbours, arrows are in every phase of flight.
  for (int i = 0; i < 2 * kArrowLifeSteps; ++i)
    battle.step();
  for (auto _ : state)
    battle.step();
  state.counters["per_body_step"] =
      benchmark::Counter(double(battle.bodyCount()), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Arguments: unit count, whether units make contacts with the ground.
BENCHMARK(stepBattle)
    ->ArgNames({"units", "groundContacts"})
    ->ArgsProduct({{100, 1000, 5000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

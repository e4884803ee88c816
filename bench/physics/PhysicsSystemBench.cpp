// The component layer at battle size: N unit capsules (CapsuleCollider, no Rigidbody, as the game
// builds units) on a TerrainCollider, moved by code every step as navigation does. Measures
// PhysicsSystem::fixedStep (sync of every transform, world step, contacts) per unit, and the cost
// of a ground ray with and without the transform sync it does first.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/TerrainCollider.h"

namespace {

using platform::GameObject;
using platform::Vec3;

constexpr float kStep = 0.02f;
constexpr float kSpacing = 1.5f;  // between unit start positions, world units

float groundHeight(float x, float z) {
  return 0.5f * std::sin(0.15f * x) * std::cos(0.1f * z);
}

class UnitField {
 public:
  explicit UnitField(int unitCount) : scene_("Bench") {
    const int perRow = int(std::ceil(std::sqrt(float(unitCount))));
    side_ = std::ceil(float(perRow) * kSpacing + 4.0f);
    GameObject& ground = scene_.createObject("Ground");
    ground.transform().localPosition = {0.5f * side_, 0.0f, 0.5f * side_};
    auto& terrain = ground.addComponent<platform::Terrain>();
    terrain.resolution = int(side_) + 1;
    terrain.size = {float(terrain.resolution - 1), float(terrain.resolution - 1)};
    for (int z = 0; z < terrain.resolution; ++z) {
      for (int x = 0; x < terrain.resolution; ++x) {
        terrain.heights.push_back(groundHeight(float(x), float(z)));
      }
    }
    ground.addComponent<platform::TerrainCollider>();
    for (int i = 0; i < unitCount; ++i) {
      GameObject& unit = scene_.createObject("Unit");
      unit.setTag("Enemy");
      base_.push_back(
          {2.0f + float(i % perRow) * kSpacing, 0.0f, 2.0f + float(i / perRow) * kSpacing});
      unit.transform().localPosition = position(i, 0.0f);
      auto& capsule = unit.addComponent<platform::CapsuleCollider>();
      capsule.setRadius(0.4f);
      capsule.setHeight(1.8f);
      capsule.setCenter({0.0f, 0.9f, 0.0f});
      units_.push_back(&unit.transform());
    }
    physics_ = scene_.findSystem<platform::PhysicsSystem>();
  }

  // Every unit takes a step along its small loop, on the ground.
  void move() {
    ++stepCount_;
    const float t = float(stepCount_) * kStep;
    for (size_t i = 0; i < units_.size(); ++i)
      units_[i]->localPosition = position(int(i), t);
  }

  platform::PhysicsSystem& physics() { return *physics_; }
  float side() const { return side_; }
  size_t unitCount() const { return units_.size(); }

 private:
  Vec3 position(int i, float t) const {
    const Vec3& b = base_[size_t(i)];
    const float x = b.x + 0.6f * std::sin(1.3f * t + float(i));
    const float z = b.z + 0.6f * std::cos(0.9f * t + 0.7f * float(i));
    return {x, groundHeight(x, z), z};
  }

  platform::Scene scene_;
  platform::PhysicsSystem* physics_ = nullptr;
  std::vector<Vec3> base_;
  std::vector<platform::Transform*> units_;
  float side_ = 0.0f;
  int stepCount_ = 0;
};

void perUnit(benchmark::State& state, size_t units) {
  state.counters["per_unit"] = benchmark::Counter(
      double(units), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Moving the transforms alone: the part of the other numbers that is not physics.
void moveOnly(benchmark::State& state) {
  UnitField field(int(state.range(0)));
  for (auto _ : state) {
    field.move();
    benchmark::ClobberMemory();
  }
  perUnit(state, field.unitCount());
}

void fixedStep(benchmark::State& state) {
  UnitField field(int(state.range(0)));
  for (int i = 0; i < 50; ++i) {
    field.move();
    field.physics().fixedStep(kStep);
  }
  for (auto _ : state) {
    field.move();
    field.physics().fixedStep(kStep);
  }
  perUnit(state, field.unitCount());
}

// One ground ray with nothing moved since the last sync: the sync is a compare per body.
void groundRay(benchmark::State& state) {
  UnitField field(int(state.range(0)));
  field.physics().autoSyncTransforms = state.range(1) != 0;
  field.physics().fixedStep(kStep);
  float x = 1.0f;
  for (auto _ : state) {
    x = x + 0.37f > field.side() - 1.0f ? 1.0f : x + 0.37f;
    benchmark::DoNotOptimize(
        field.physics().raycast({x, 100.0f, 0.5f * field.side()}, {0.0f, -1.0f, 0.0f}));
  }
  perUnit(state, field.unitCount());
}

BENCHMARK(moveOnly)->ArgName("units")->Arg(100)->Arg(1000)->Arg(5000)->Unit(
    benchmark::kMicrosecond);
BENCHMARK(fixedStep)->ArgName("units")->Arg(100)->Arg(1000)->Arg(5000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(groundRay)
    ->ArgNames({"units", "autoSync"})
    ->ArgsProduct({{100, 1000, 5000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

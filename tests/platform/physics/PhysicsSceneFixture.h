#pragma once
// A scene with physics components, stepped by the frame loop at 60 frames per second (a physics
// step of 0.02 s every 1.2 frames), and the small behaviours the physics tests put on objects.

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Collision.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/time/FrameLoop.h"

namespace platform::testing_support {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kStep = 0.02f;
inline constexpr float kGravity = 9.81f;

/// Counts physics steps: its fixedUpdate runs first in every step.
class StepCounter : public Behaviour {
 public:
  int steps = 0;
  template <class V>
  void visit(V&) {}

 protected:
  void fixedUpdate() override { ++steps; }
};

/// Writes down the contact callbacks its object receives.
class ContactLog : public Behaviour {
 public:
  struct Seen {
    bool trigger;
    GameObject* other;
    Component* otherCollider;
    Vec3 point;
    Vec3 normal;
    int step;
    Vec3 ownPosition;      // the object's transform when told
    Vec3 ownBodyPosition;  // its body's pose in the world when told
  };
  std::vector<Seen> seen;
  const StepCounter* counter = nullptr;
  /// Runs after each record (tests change the world from inside a callback with it).
  std::function<void(const Collision&)> then;

  template <class V>
  void visit(V&) {}

  /// Records with this other object.
  std::vector<Seen> with(const GameObject& other) const {
    std::vector<Seen> out;
    for (const Seen& s : seen) {
      if (s.other == &other) out.push_back(s);
    }
    return out;
  }

 protected:
  void onTriggerEnter(const Collision& collision) override { record(true, collision); }
  void onCollisionEnter(const Collision& collision) override { record(false, collision); }

 private:
  void record(bool trigger, const Collision& collision) {
    Seen s{trigger,
           collision.other,
           collision.otherCollider,
           Vec3(0.0f),
           Vec3(0.0f),
           counter ? counter->steps : -1,
           transform().position(),
           Vec3(std::numeric_limits<float>::quiet_NaN())};
    if (!collision.contacts.empty()) {
      s.point = collision.contacts.front().point;
      s.normal = collision.contacts.front().normal;
    }
    if (const auto* collider = getComponent<Collider>()) {
      const PhysicsSystem& physics = *scene().findSystem<PhysicsSystem>();
      if (auto pose = physics.world().getTransform(physics.bodyOf(*collider))) {
        s.ownBodyPosition = pose->position;
      }
    }
    seen.push_back(s);
    if (then) then(collision);
  }
};

/// Scene, frame loop and object builders for the physics component tests.
class PhysicsSceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerCoreComponents();
    registerPhysicsComponents();
    ComponentRegistry::instance().add<StepCounter>("StepCounter");
    ComponentRegistry::instance().add<ContactLog>("ContactLog");
  }

  void SetUp() override {
    Time::reset();
    counter = &scene.createObject("Steps").addComponent<StepCounter>();
  }

  /// Runs frames of 1/60 s until `count` more physics steps have run.
  void steps(int count) {
    const int target = counter->steps + count;
    while (counter->steps < target)
      loop.frame(scene, kFrame);
  }
  /// Runs `seconds` of 1/60 s frames.
  void simulate(float seconds) {
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i)
      loop.frame(scene, kFrame);
  }

  /// A terrain object with a TerrainCollider; explicit heights when given, else flat.
  GameObject& terrain(const Vec3& position, const Vec2& size, int resolution,
                      std::vector<float> heights = {}) {
    GameObject& object = scene.createObject("Ground");
    object.setTag("Battle ground");
    object.transform().localPosition = position;
    Terrain& t = object.addComponent<Terrain>();
    t.size = size;
    t.resolution = resolution;
    t.heights = std::move(heights);
    object.addComponent<TerrainCollider>();
    return object;
  }

  /// A unit as the game builds it: a capsule standing on `feet`, moved by code, no rigid body.
  GameObject& unit(const Vec3& feet, const char* tag = "Enemy", float radius = 0.4f) {
    GameObject& object = scene.createObject(tag);
    object.setTag(tag);
    object.transform().localPosition = feet;
    auto& capsule = object.addComponent<CapsuleCollider>();
    capsule.setRadius(radius);
    capsule.setHeight(1.8f);
    capsule.setCenter({0.0f, 0.9f, 0.0f});
    return object;
  }

  /// A falling ball: a sphere collider with a rigid body (added in that order) and a ContactLog.
  GameObject& ball(const Vec3& position, float radius) {
    GameObject& object = scene.createObject("Ball");
    object.transform().localPosition = position;
    object.addComponent<SphereCollider>().setRadius(radius);
    object.addComponent<Rigidbody>();
    log(object);
    return object;
  }

  ContactLog& log(GameObject& object) {
    ContactLog& l = object.addComponent<ContactLog>();
    l.counter = counter;
    return l;
  }

  PhysicsSystem& physics() { return *scene.findSystem<PhysicsSystem>(); }

  std::optional<RaycastHit> rayDown(float x, float z, float fromY = 100.0f) {
    return Physics::raycast(scene, {x, fromY, z}, {0.0f, -1.0f, 0.0f});
  }

  Scene scene{"Physics"};
  FrameLoop loop;
  StepCounter* counter = nullptr;
};

}  // namespace platform::testing_support

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/physics/Physics.h"
#include "tests/platform/physics/PhysicsSceneFixture.h"

namespace platform {
namespace {

using testing_support::ContactLog;
using testing_support::kFrame;
using testing_support::kGravity;
using testing_support::kStep;
using testing_support::PhysicsSceneTest;

const Vec3 kDown{0.0f, -1.0f, 0.0f};

// ---------------------------------------------------------------------------------------------
// Falling, resting, poses written back

TEST_F(PhysicsSceneTest, BallFallsOntoTheTerrainRestsAndBothHearOfTheLandingOnce) {
  // Hilly terrain, flat within 8 units of its centre, lifted to y = 1 and moved off the origin,
  // so a wrongly placed height field shows as a wrong rest height.
  GameObject& ground = terrain({5.0f, 1.0f, -4.0f}, {40.0f, 40.0f}, 41);
  Terrain& relief = *ground.getComponent<Terrain>();
  relief.reliefAmplitude = 2.0f;
  relief.reliefScale = 10.0f;
  relief.flatRadius = 8.0f;
  ground.getComponent<TerrainCollider>()->refresh();
  ContactLog& groundLog = log(ground);

  // The ball hangs under a turned, shifted holder: its pose must be written back in world space.
  GameObject& holder = scene.createObject("Holder");
  holder.transform().localPosition = {-1.0f, 0.0f, 2.0f};
  holder.transform().localRotation = quatFromEuler({0.0f, 90.0f, 0.0f});
  const float radius = 0.5f;
  const float drop = 4.5f;  // from the ball's bottom to the ground
  const Vec3 start{7.0f, 1.0f + radius + drop, -7.0f};
  GameObject& falling = ball({0.0f, 0.0f, 0.0f}, radius);
  falling.transform().setParent(&holder.transform());
  falling.transform().setPosition(start);
  Physics::syncTransforms(scene);
  const ContactLog& ballLog = *falling.getComponent<ContactLog>();
  Rigidbody& body = *falling.getComponent<Rigidbody>();

  // Free fall for 0.5 s (25 steps): g t² / 2, one step of Euler error allowed.
  steps(25);
  EXPECT_NEAR(falling.transform().position().y, start.y - 0.5f * kGravity * 0.25f,
              kGravity * 0.5f * kStep);
  EXPECT_NEAR(body.velocity().y, -kGravity * 0.5f, 1e-3f);

  simulate(3.0f);
  const Vec3 rest = falling.transform().position();
  EXPECT_NEAR(rest.x, start.x, 0.01f);
  EXPECT_NEAR(rest.z, start.z, 0.01f);
  EXPECT_NEAR(rest.y, relief.heightAt(start.x, start.z) + radius, 0.02f);
  EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.05f);

  ASSERT_EQ(ballLog.seen.size(), 1u);
  ASSERT_EQ(groundLog.seen.size(), 1u);
  const ContactLog::Seen& b = ballLog.seen[0];
  const ContactLog::Seen& g = groundLog.seen[0];
  EXPECT_FALSE(b.trigger);
  EXPECT_EQ(b.other, &ground);
  EXPECT_EQ(b.otherCollider, ground.getComponent<TerrainCollider>());
  EXPECT_EQ(g.other, &falling);
  EXPECT_EQ(b.step, g.step);
  EXPECT_NEAR(float(b.step) * kStep, std::sqrt(2.0f * drop / kGravity), 3 * kStep);
  // One point for both, on the ground under the ball; each normal points towards its receiver.
  EXPECT_EQ(b.point, g.point);
  EXPECT_NEAR(b.point.x, start.x, 0.01f);
  EXPECT_NEAR(b.point.z, start.z, 0.01f);
  EXPECT_NEAR(b.point.y, 1.0f, 0.2f);
  EXPECT_NEAR(b.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(g.normal.y, -1.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Ray casts

TEST_F(PhysicsSceneTest, RaysDownHitTheTerrainAtItsHeight) {
  struct Case {
    const char* name;
    Vec3 position;
    Vec2 size;
    int resolution;
    bool plane;  // explicit tilted plane (every point comparable) instead of relief (samples only)
  };
  // name              position               size          resolution  plane
  const Case cases[] = {
      {"relief", {10.0f, -2.0f, 5.0f}, {60.0f, 60.0f}, 31, false},
      {"oblong plane", {-3.0f, 0.5f, 2.0f}, {40.0f, 20.0f}, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> heights;
    if (c.plane) {
      const Vec2 spacing = c.size / float(c.resolution - 1);
      for (int iz = 0; iz < c.resolution; ++iz) {
        for (int ix = 0; ix < c.resolution; ++ix) {
          heights.push_back(0.2f * float(ix) * spacing.x - 0.1f * float(iz) * spacing.y);
        }
      }
    }
    GameObject& ground = terrain(c.position, c.size, c.resolution, heights);
    Terrain& t = *ground.getComponent<Terrain>();
    if (!c.plane) {
      t.reliefAmplitude = 3.0f;
      t.reliefScale = 12.0f;
      ground.getComponent<TerrainCollider>()->refresh();
    }
    const Vec3 corner = t.minCorner();
    const Vec2 spacing = t.spacing();
    // Fractions of the grid: corners, edges, inside; the relief only at its samples.
    const float fractions[][2] = {{0.0f, 0.0f}, {1.0f, 1.0f},   {0.5f, 0.3f},
                                  {0.9f, 0.1f}, {0.37f, 0.81f}, {0.03f, 0.97f}};
    for (const auto& f : fractions) {
      float gx = f[0] * float(c.resolution - 1);
      float gz = f[1] * float(c.resolution - 1);
      if (!c.plane) {
        gx = std::round(gx);
        gz = std::round(gz);
      }
      // Nudge the outer edges inwards so the ray does not graze the border.
      const float x = corner.x + std::clamp(gx * spacing.x, 0.01f, c.size.x - 0.01f);
      const float z = corner.z + std::clamp(gz * spacing.y, 0.01f, c.size.y - 0.01f);
      SCOPED_TRACE(testing::Message() << "x " << x << " z " << z);
      const std::optional<RaycastHit> hit = rayDown(x, z, corner.y + 100.0f);
      ASSERT_TRUE(hit.has_value());
      EXPECT_NEAR(hit->point.y, t.heightAt(x, z), 2e-3f);
      EXPECT_NEAR(hit->distance, corner.y + 100.0f - t.heightAt(x, z), 2e-3f);
      EXPECT_EQ(hit->object, &ground);
      EXPECT_EQ(hit->collider, ground.getComponent<TerrainCollider>());
      if (c.plane) {
        EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(Vec3(-0.2f, 1.0f, 0.1f))), 1.0f, 1e-4f);
      }
    }
    // Beside the terrain nothing is hit.
    EXPECT_FALSE(rayDown(corner.x - 1.0f, corner.z + 1.0f, corner.y + 100.0f));
    scene.destroy(&ground);
    simulate(kFrame);
  }
}

// The tests of this fixture run with the units in Bullet and in the crowd grid (their layers made
// crowd layers): neither rays nor contacts may tell the two apart.
class UnitBodyTest : public PhysicsSceneTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PhysicsSceneTest::SetUp();
    for (int layer : {0, 3})
      Physics::setCrowdLayer(scene, layer, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(UnitsIn, UnitBodyTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "CrowdGrid" : "Bullet");
});

TEST_P(UnitBodyTest, GroundRaysMeetTheFirstSurfaceAndSeeUnitsMovedByCodeAtOnce) {
  GameObject& ground = terrain({0.0f, 0.0f, 0.0f}, {40.0f, 40.0f}, 21);
  GameObject& standing = unit({3.0f, 0.0f, 2.0f});
  standing.layer = 3;
  Physics::syncTransforms(scene);  // the layer changed after the body was made
  steps(1);
  EXPECT_EQ(physics().inCrowdGrid(*standing.getComponent<Collider>()), GetParam());
  EXPECT_FALSE(physics().inCrowdGrid(*ground.getComponent<Collider>()));

  // From 100 units above, a unit standing on the ground is the first surface.
  std::optional<RaycastHit> hit = rayDown(3.0f, 2.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &standing);
  EXPECT_NEAR(hit->point.y, 1.8f, 1e-3f);
  // A mask without the unit layer looks through it.
  hit = Physics::raycast(scene, {3.0f, 100.0f, 2.0f}, kDown, Physics::kInfinity, ~(1u << 3));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &ground);
  // A limited ray that ends above the unit misses.
  EXPECT_FALSE(Physics::raycast(scene, {3.0f, 100.0f, 2.0f}, kDown, 98.0f));

  // Moved by code, no step in between: the ray already sees the unit at its new place.
  standing.transform().localPosition = {-6.0f, 0.0f, 4.0f};
  EXPECT_EQ(rayDown(3.0f, 2.0f)->object, &ground);
  hit = rayDown(-6.0f, 4.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &standing);
}

TEST_P(UnitBodyTest, UnitsWalkingIntoEachOtherMeetOnceWhenEitherHasARigidbody) {
  struct Case {
    const char* name;
    bool rigidbodyA, rigidbodyB;
    size_t begins;
  };
  // name              rigid body a, b  begins
  const Case cases[] = {
      {"both kinematic", true, true, 1},
      {"one kinematic", true, false, 1},
      {"both moved by code", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& a = unit({-2.0f, 0.0f, 0.0f}, "Knight");
    GameObject& b = unit({2.0f, 0.0f, 0.0f}, "Enemy");
    if (c.rigidbodyA) a.addComponent<Rigidbody>().setKinematic(true);
    if (c.rigidbodyB) b.addComponent<Rigidbody>().setKinematic(true);
    const ContactLog& logA = log(a);
    const ContactLog& logB = log(b);
    // Towards each other at 2 units per second each until they overlap by 0.2, then stand.
    for (int i = 0; i < 60; ++i) {
      if (b.transform().localPosition.x - a.transform().localPosition.x > 0.6f) {
        a.transform().localPosition.x += 2.0f * kFrame;
        b.transform().localPosition.x -= 2.0f * kFrame;
      }
      simulate(kFrame);
    }
    ASSERT_EQ(logA.with(b).size(), c.begins);
    ASSERT_EQ(logB.with(a).size(), c.begins);
    if (c.begins > 0) {
      const ContactLog::Seen seen = logA.with(b).front();
      EXPECT_FALSE(seen.trigger);
      // They meet in the middle (within a step's move), the normal towards the receiver.
      EXPECT_LT(seen.normal.x, -0.99f);
      EXPECT_NEAR(seen.point.x, 0.0f, 0.1f);
      EXPECT_NEAR(logB.with(a).front().normal.x, 1.0f, 0.01f);
    }
    scene.destroy(&a);
    scene.destroy(&b);
    simulate(kFrame);
  }
}

// Runs a test's code inside the physics step's callbacks.
class StepHook : public Behaviour {
 public:
  std::function<void()> onStep;
  template <class V>
  void visit(V&) {}

 protected:
  void fixedUpdate() override {
    if (onStep) onStep();
  }
};

// Inside a step's callbacks the rays share one sync of the bodies, so every move that can reach
// them there must still be seen: a setter between two rays, and fields written before the step.
TEST_P(UnitBodyTest, RaysInsideAStepSeeBodiesMovedBeforeItAndBySettersWithinIt) {
  terrain({0.0f, 0.0f, 0.0f}, {40.0f, 40.0f}, 21);
  GameObject& mover = unit({3.0f, 0.0f, 2.0f});
  GameObject& other = unit({-3.0f, 0.0f, -2.0f});
  steps(1);
  std::vector<GameObject*> hits;
  auto ray = [&](float x, float z) {
    const auto hit = rayDown(x, z);
    hits.push_back(hit ? hit->object : nullptr);
  };
  auto& hook = scene.createObject("Hook").addComponent<StepHook>();
  hook.onStep = [&] {
    ray(3.0f, 2.0f);
    mover.transform().setPosition({8.0f, 0.0f, 8.0f});
    ray(8.0f, 8.0f);
    ray(3.0f, 2.0f);
    ray(0.0f, 5.0f);
  };
  // Written straight into the fields between frames, as the crowd and the animators do.
  other.transform().localPosition = {0.0f, 0.0f, 5.0f};
  steps(1);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0], &mover);
  EXPECT_EQ(hits[1], &mover) << "moved by a setter between two rays";
  EXPECT_NE(hits[2], &mover);
  EXPECT_EQ(hits[3], &other) << "moved by writing its fields before the step";
}

// ---------------------------------------------------------------------------------------------
// Taking colliders out of the world

TEST_F(PhysicsSceneTest, ColliderTakenOutLeavesRaysAndContactsAndComesBackWhenPutBack) {
  struct Way {
    const char* name;
    std::function<void(Scene&, GameObject&)> takeOut;
    std::function<void(GameObject&)> putBack;  // empty: gone for good
  };
  const Way ways[] = {
      {"collider disabled",
       [](Scene&, GameObject& o) { o.getComponent<BoxCollider>()->setEnabled(false); },
       [](GameObject& o) { o.getComponent<BoxCollider>()->setEnabled(true); }},
      {"object deactivated", [](Scene&, GameObject& o) { o.setActive(false); },
       [](GameObject& o) { o.setActive(true); }},
      {"parent deactivated",
       [](Scene&, GameObject& o) { o.transform().parent()->gameObject().setActive(false); },
       [](GameObject& o) { o.transform().parent()->gameObject().setActive(true); }},
      {"collider destroyed",
       [](Scene& s, GameObject& o) { s.destroy(o.getComponent<BoxCollider>()); },
       {}},
      {"object destroyed", [](Scene& s, GameObject& o) { s.destroy(&o); }, {}},
  };
  GameObject& ground = terrain({0.0f, 0.0f, 0.0f}, {40.0f, 40.0f}, 21);
  float x = -12.0f;  // each way at its own place
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    GameObject& holder = scene.createObject("Holder");
    GameObject& shelf = scene.createObject("Shelf", &holder.transform());
    shelf.transform().localPosition = {x, 3.0f, 0.0f};
    shelf.addComponent<BoxCollider>().setSize({4.0f, 0.5f, 4.0f});
    GameObject& falling = ball({x, 6.0f, 0.0f}, 0.5f);
    const ContactLog& ballLog = *falling.getComponent<ContactLog>();
    ASSERT_EQ(rayDown(x + 1.5f, 0.0f)->object, &shelf);

    way.takeOut(scene, shelf);
    simulate(kFrame);  // destroys are applied at the end of the frame
    EXPECT_EQ(rayDown(x + 1.5f, 0.0f)->object, &ground);
    simulate(2.0f);
    EXPECT_NEAR(falling.transform().position().y, 0.5f, 0.02f);  // fell through, onto the ground
    ASSERT_EQ(ballLog.seen.size(), 1u);
    EXPECT_EQ(ballLog.seen[0].other, &ground);

    if (way.putBack) {
      way.putBack(shelf);
      EXPECT_EQ(rayDown(x + 1.5f, 0.0f)->object, &shelf);
    }
    x += 6.0f;
  }
}

// ---------------------------------------------------------------------------------------------
// Triggers and callbacks

TEST_F(PhysicsSceneTest, TriggerEnterReachesBothObjectsOnceAfterTheStep) {
  GameObject& ground = terrain({0.0f, 0.0f, 0.0f}, {40.0f, 40.0f}, 21);
  GameObject& zone = scene.createObject("Zone");
  zone.transform().localPosition = {0.0f, 1.0f, 0.0f};
  auto& zoneBox = zone.addComponent<BoxCollider>();
  zoneBox.setSize({2.0f, 2.0f, 2.0f});  // y from 0 to 2
  zoneBox.setTrigger(true);
  const ContactLog& zoneLog = log(zone);
  GameObject& falling = ball({0.3f, 4.0f, -0.2f}, 0.25f);
  const ContactLog& ballLog = *falling.getComponent<ContactLog>();

  simulate(2.0f);
  // It fell through the trigger onto the ground.
  EXPECT_NEAR(falling.transform().position().y, 0.25f, 0.02f);
  const std::vector<ContactLog::Seen> ballSaw = ballLog.with(zone);
  const std::vector<ContactLog::Seen> zoneSaw = zoneLog.with(falling);
  ASSERT_EQ(ballSaw.size(), 1u);
  ASSERT_EQ(zoneSaw.size(), 1u);
  const ContactLog::Seen& b = ballSaw[0];
  const ContactLog::Seen& z = zoneSaw[0];
  EXPECT_TRUE(b.trigger);
  EXPECT_TRUE(z.trigger);
  EXPECT_EQ(b.otherCollider, &zoneBox);
  EXPECT_EQ(z.otherCollider, falling.getComponent<SphereCollider>());
  EXPECT_EQ(b.step, z.step);
  // Told after the step: the transform already holds the pose the step computed.
  EXPECT_EQ(b.ownPosition, b.ownBodyPosition);
  EXPECT_LT(b.ownPosition.y, 2.25f);
  // The point is on the zone's top under the ball; normals point towards each receiver.
  EXPECT_NEAR(b.point.x, 0.3f, 0.05f);
  EXPECT_NEAR(b.point.z, -0.2f, 0.05f);
  EXPECT_NEAR(b.point.y, 2.0f, 0.2f);
  EXPECT_NEAR(b.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(z.normal.y, -1.0f, 1e-3f);
  // The ground heard of the ball landing, not of the zone: two colliders without a rigid body
  // make no contacts.
  EXPECT_EQ(ballLog.with(ground).size(), 1u);
  EXPECT_TRUE(zoneLog.with(ground).empty());
}

TEST_F(PhysicsSceneTest, WalkersMeetATriggerOnlyWithARigidbody) {
  GameObject& zone = scene.createObject("Zone");
  zone.transform().localPosition = {0.0f, 1.0f, 0.0f};
  auto& zoneBox = zone.addComponent<BoxCollider>();
  zoneBox.setSize({1.0f, 2.0f, 1.0f});
  zoneBox.setTrigger(true);
  const ContactLog& zoneLog = log(zone);
  struct Case {
    const char* name;
    bool rigidbody;
    size_t begins;
  };
  // name                           rigid body  begins
  const Case cases[] = {
      {"moved by code", false, 0},
      {"kinematic rigid body", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& walker = unit({-3.0f, 0.0f, 0.0f});
    if (c.rigidbody) walker.addComponent<Rigidbody>().setKinematic(true);
    const ContactLog& walkerLog = log(walker);
    // Through the zone along x at 3 units per second.
    for (int i = 0; i < 120; ++i) {
      walker.transform().localPosition.x += 3.0f * kFrame;
      simulate(kFrame);
    }
    EXPECT_GT(walker.transform().position().x, 2.0f);
    EXPECT_EQ(zoneLog.with(walker).size(), c.begins);
    EXPECT_EQ(walkerLog.with(zone).size(), c.begins);
    scene.destroy(&walker);
  }
}

TEST_F(PhysicsSceneTest, CallbacksMayTakeCollidersOutAndMakeNewOnes) {
  terrain({0.0f, 0.0f, 0.0f}, {40.0f, 40.0f}, 21);
  // Two balls fall into an upper zone in the same step. The upper zone's first callback takes
  // it out of the world and makes a lower zone: the pair being told still reaches both sides,
  // the other ball's pair with the upper zone is void, and both balls enter the lower zone.
  GameObject& upper = scene.createObject("Upper");
  upper.transform().localPosition = {0.0f, 3.0f, 0.0f};
  auto& upperBox = upper.addComponent<BoxCollider>();
  upperBox.setSize({4.0f, 1.0f, 4.0f});
  upperBox.setTrigger(true);
  ContactLog& upperLog = log(upper);
  GameObject* lower = nullptr;
  upperLog.then = [&](const Collision&) {
    if (lower) return;
    upperBox.setEnabled(false);
    lower = &scene.createObject("Lower");
    lower->transform().localPosition = {0.0f, 1.0f, 0.0f};
    auto& lowerBox = lower->addComponent<BoxCollider>();
    lowerBox.setSize({4.0f, 0.5f, 4.0f});
    lowerBox.setTrigger(true);
  };
  GameObject& left = ball({-1.0f, 5.0f, 0.0f}, 0.25f);
  GameObject& right = ball({1.0f, 5.0f, 0.0f}, 0.25f);
  simulate(2.0f);

  ASSERT_NE(lower, nullptr);
  ASSERT_EQ(upperLog.seen.size(), 1u);
  GameObject* told = upperLog.seen[0].other;
  GameObject* voided = told == &left ? &right : &left;
  EXPECT_EQ(told->getComponent<ContactLog>()->with(upper).size(), 1u);
  EXPECT_TRUE(voided->getComponent<ContactLog>()->with(upper).empty());
  EXPECT_EQ(left.getComponent<ContactLog>()->with(*lower).size(), 1u);
  EXPECT_EQ(right.getComponent<ContactLog>()->with(*lower).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies coming and going

TEST_F(PhysicsSceneTest, AddingARigidbodyLetsTheColliderFallAndRemovingItLetsCodeMoveItAgain) {
  terrain({0.0f, 0.0f, 0.0f}, {40.0f, 40.0f}, 21);
  GameObject& crate = scene.createObject("Crate");
  crate.transform().localPosition = {0.0f, 5.0f, 0.0f};
  crate.addComponent<BoxCollider>();
  simulate(0.5f);
  EXPECT_EQ(crate.transform().position().y, 5.0f);  // follows its transform only

  Rigidbody& body = crate.addComponent<Rigidbody>();
  EXPECT_EQ(body.attachedCollider(), crate.getComponent<BoxCollider>());
  EXPECT_EQ(crate.getComponent<BoxCollider>()->attachedRigidbody(), &body);
  steps(10);
  EXPECT_LT(crate.transform().position().y, 5.0f);
  // A new mass rebuilds the body; the fall goes on at the same speed.
  const float speed = body.velocity().y;
  body.setMass(3.0f);
  EXPECT_NEAR(body.velocity().y, speed, 1e-5f);
  steps(1);
  EXPECT_NEAR(body.velocity().y, speed - kGravity * kStep, 1e-3f);

  scene.destroy(&body);
  simulate(kFrame);
  const float stoppedAt = crate.transform().position().y;
  simulate(0.5f);
  EXPECT_EQ(crate.transform().position().y, stoppedAt);
  crate.transform().localPosition = {4.0f, 2.0f, 0.0f};
  const std::optional<RaycastHit> hit = rayDown(4.0f, 0.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &crate);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Scale

TEST_F(PhysicsSceneTest, ColliderSizesFollowTheLossyScale) {
  enum class Kind { Box, Sphere, Capsule };
  struct Case {
    const char* name;
    Kind kind;
    Vec3 scale;        // the object's local scale
    Vec3 parentScale;  // of its parent at the origin
    float top;         // expected top of the shape above the object, world units
    float side;        // expected extent along +x from the object
  };
  // Boxes are size (1, 2, 1) around centre (0, 0.5, 0); spheres radius 0.5; capsules radius 0.5,
  // height 2. name                  kind           scale                parent scale   top    side
  const Case cases[] = {
      {"box", Kind::Box, {2.0f, 0.5f, 3.0f}, {1.0f, 1.0f, 1.0f}, 0.75f, 1.0f},
      {"sphere", Kind::Sphere, {1.0f, 3.0f, 2.0f}, {1.0f, 1.0f, 1.0f}, 1.5f, 1.5f},
      {"capsule", Kind::Capsule, {2.0f, 1.5f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.5f, 1.0f},
      {"box under a scaled parent", Kind::Box, {1.0f, 0.5f, 1.0f}, {2.0f, 2.0f, 2.0f}, 1.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = scene.createObject("Parent");
    parent.transform().localScale = c.parentScale;
    GameObject& object = scene.createObject("Shape", &parent.transform());
    object.transform().setPosition({0.0f, 5.0f, 0.0f});
    object.transform().localScale = c.scale;
    Collider* collider = nullptr;
    switch (c.kind) {
      case Kind::Box: {
        auto& box = object.addComponent<BoxCollider>();
        box.setSize({1.0f, 2.0f, 1.0f});
        box.setCenter({0.0f, 0.5f, 0.0f});
        collider = &box;
        break;
      }
      case Kind::Sphere:
        collider = &object.addComponent<SphereCollider>();
        break;
      case Kind::Capsule:
        collider = &object.addComponent<CapsuleCollider>();
        break;
    }
    const float centreY = c.kind == Kind::Box ? 5.0f + 0.5f * c.scale.y * c.parentScale.y : 5.0f;
    const std::optional<RaycastHit> fromAbove = rayDown(0.0f, 0.0f);
    ASSERT_TRUE(fromAbove.has_value());
    EXPECT_EQ(fromAbove->collider, collider);
    EXPECT_NEAR(fromAbove->point.y, 5.0f + c.top, 1e-3f);
    const std::optional<RaycastHit> fromSide =
        Physics::raycast(scene, {10.0f, centreY, 0.0f}, {-1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(fromSide.has_value());
    EXPECT_NEAR(fromSide->point.x, c.side, 1e-3f);

    // Scaled at run time, the collider is resized before the next ray.
    object.transform().localScale *= 2.0f;
    EXPECT_NEAR(rayDown(0.0f, 0.0f)->point.y, 5.0f + 2.0f * c.top, 1e-3f);
    scene.destroy(&parent);
    simulate(kFrame);
  }
}

// ---------------------------------------------------------------------------------------------
// Data

TEST_F(PhysicsSceneTest, ComponentsReadFromDataMakeTheBodiesTheyDescribe) {
  struct NoContext : ReadContext {
    GameObject* objectAtPath(const std::string&) override { return nullptr; }
    GameObject* prefab(const std::string&) override { return nullptr; }
    std::shared_ptr<void> resource(const std::type_info&, const std::string&) override {
      return {};
    }
  } context;
  Scene prefabs{"Prefabs"};
  prefabs.markAsPrefabLibrary();
  GameObject& original = prefabs.createObject("Crate");
  GameObject& part = prefabs.createObject("Part", &original.transform());
  auto attach = [&](GameObject& to, const std::string& type, const char* json) {
    const ComponentType* t = ComponentRegistry::instance().find(type);
    ASSERT_NE(t, nullptr) << type;
    std::unique_ptr<Component> c = t->create();
    t->read(*c, Json::parse(json), context);
    to.attach(std::move(c));
  };
  attach(original, "BoxCollider",
         R"({"size": [2, 1, 4], "center": [0, 0.5, 0], "isTrigger": true})");
  attach(original, "Rigidbody",
         R"({"mass": 2.5, "useGravity": false, "drag": 0.5, "isKinematic": false,
             "continuous": true, "sweepRadius": 0.1})");
  attach(part, "SphereCollider", R"({"enabled": false, "radius": 3})");
  GameObject& copy = scene.instantiate(original, {3.0f, 2.0f, 0.0f}, Quat(1, 0, 0, 0));

  const std::optional<RaycastHit> top = rayDown(3.0f, 0.0f);
  ASSERT_TRUE(top.has_value());
  EXPECT_NEAR(top->point.y, 3.0f, 1e-3f);
  EXPECT_TRUE(top->collider->isTrigger());
  EXPECT_NEAR(Physics::raycast(scene, {3.0f, 2.5f, 10.0f}, {0, 0, -1})->point.z, 2.0f, 1e-3f);
  // The disabled sphere has no body: a ray beside the box finds nothing.
  EXPECT_FALSE(rayDown(5.5f, 0.0f));
  const Rigidbody& body = *copy.getComponent<Rigidbody>();
  EXPECT_EQ(body.mass(), 2.5f);
  EXPECT_TRUE(body.continuous());
  EXPECT_EQ(body.sweepRadius(), 0.1f);
  simulate(0.5f);
  EXPECT_EQ(copy.transform().position().y, 2.0f);  // no gravity
}

}  // namespace
}  // namespace platform

#include "platform/physics/PhysicsWorld.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {
namespace {

constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;

// Layers as the game would use them.
constexpr uint32_t kGroundLayer = 0;
constexpr uint32_t kUnitLayer = 1;
constexpr uint32_t kArrowLayer = 2;

glm::quat yaw(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

// A contact begin seen during simulate(), with the step it was reported after (1-based).
struct SeenBegin {
  int step;
  ContactBegin begin;
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  // Flat ground whose top face is y = 0.
  BodyId groundBox(uint64_t userId = 1) {
    BodyDef def;
    def.shape = BoxShape{{50.0f, 0.5f, 50.0f}};
    def.position = {0.0f, -0.5f, 0.0f};
    def.userId = userId;
    def.layer = kGroundLayer;
    return world.createBody(def);
  }

  // Terrain on the plane y = 1 + 0.2 x − 0.1 z over x, z in [-10, 10]: any triangulation of a
  // plane is the plane, so rays can be checked against the formula.
  static float slopeHeight(float x, float z) { return 1.0f + 0.2f * x - 0.1f * z; }
  BodyId slopeTerrain(uint64_t userId = 1) {
    HeightFieldShape field;
    field.countX = 21;
    field.countZ = 21;
    field.cellSize = 1.0f;
    field.heights.resize(21 * 21);
    for (int z = 0; z < 21; ++z) {
      for (int x = 0; x < 21; ++x) {
        field.heights[size_t(z * 21 + x)] = slopeHeight(float(x - 10), float(z - 10));
      }
    }
    BodyDef def;
    def.shape = field;
    def.position = {-10.0f, 0.0f, -10.0f};
    def.userId = userId;
    def.layer = kGroundLayer;
    return world.createBody(def);
  }

  // A unit as navigation moves it: kinematic trigger capsule standing on its position.
  BodyId unit(glm::vec3 position, uint64_t userId, float radius = 0.4f) {
    BodyDef def;
    def.shape = CapsuleShape{radius, 1.8f};
    def.center = {0.0f, 0.9f, 0.0f};
    def.position = position;
    def.kinematic = true;
    def.trigger = true;
    def.userId = userId;
    def.layer = kUnitLayer;
    return world.createBody(def);
  }

  // An arrow: light, fast, swept every step.
  BodyId arrow(glm::vec3 position, glm::quat rotation, bool trigger, uint64_t userId) {
    BodyDef def;
    def.shape = BoxShape{{0.02f, 0.02f, 0.3f}};
    def.position = position;
    def.rotation = rotation;
    def.mass = 0.1f;
    def.trigger = trigger;
    def.bullet = true;
    def.userId = userId;
    def.layer = kArrowLayer;
    return world.createBody(def);
  }

  // Steps `seconds` of fixed steps, calling `beforeStep(step)` first, and records contact begins.
  void simulate(float seconds, const std::function<void(int)>& beforeStep = {}) {
    const int steps = int(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
      ++stepCount;
      if (beforeStep) beforeStep(stepCount);
      world.step(kStep);
      for (const ContactBegin& begin : world.contactBegins())
        seen.push_back({stepCount, begin});
    }
  }

  // Begins seen so far between the bodies with these user ids, in either order.
  std::vector<SeenBegin> beginsBetween(uint64_t a, uint64_t b) const {
    std::vector<SeenBegin> out;
    for (const SeenBegin& s : seen) {
      if ((s.begin.userA == a && s.begin.userB == b) ||
          (s.begin.userA == b && s.begin.userB == a)) {
        out.push_back(s);
      }
    }
    return out;
  }

  glm::vec3 position(BodyId id) const { return world.getTransform(id).value().position; }

  PhysicsWorld world;
  int stepCount = 0;
  std::vector<SeenBegin> seen;
};

// ---------------------------------------------------------------------------------------------
// Falling and landing

enum class GroundKind { Box, HeightField, Mesh };

struct LandingCase {
  const char* name;
  GroundKind kind;
  float surfaceY;  // height of the surface under the drop point
};

void PrintTo(const LandingCase& c, std::ostream* os) {
  *os << c.name;
}

class LandingTest : public PhysicsWorldTest, public ::testing::WithParamInterface<LandingCase> {
 protected:
  void makeGround(GroundKind kind) {
    if (kind == GroundKind::Box) {
      groundBox();
      return;
    }
    if (kind == GroundKind::HeightField) {
      // Bumpy terrain with a flat plateau at 1.25 around the drop point; the grid starts at
      // (-8, -8), so a wrong placement of Bullet's centred field shows as a wrong rest height.
      HeightFieldShape field;
      field.countX = 17;
      field.countZ = 17;
      field.cellSize = 1.0f;
      field.heights.resize(17 * 17);
      for (int z = 0; z < 17; ++z) {
        for (int x = 0; x < 17; ++x) {
          const bool plateau = std::abs(x - 8) <= 3 && std::abs(z - 8) <= 3;
          field.heights[size_t(z * 17 + x)] = plateau ? 1.25f : 0.2f * float((x * 7 + z * 3) % 5);
        }
      }
      BodyDef def;
      def.shape = field;
      def.position = {-8.0f, 0.0f, -8.0f};
      def.userId = 1;
      world.createBody(def);
      return;
    }
    // Two triangles at y = 0.5, seen from above, in a body raised by 0.25.
    MeshShape mesh;
    mesh.vertices = {{-5, 0.5f, -5}, {5, 0.5f, -5}, {5, 0.5f, 5}, {-5, 0.5f, 5}};
    mesh.indices = {0, 2, 1, 0, 3, 2};
    BodyDef def;
    def.shape = mesh;
    def.position = {0.0f, 0.25f, 0.0f};
    def.userId = 1;
    world.createBody(def);
  }
};

TEST_P(LandingTest, SphereFallsLandsOnceAndRests) {
  const LandingCase& c = GetParam();
  makeGround(c.kind);
  const float radius = 0.5f;
  const float dropHeight = 4.5f;  // from the sphere's bottom to the surface
  BodyDef def;
  def.shape = SphereShape{radius};
  def.position = {0.0f, c.surfaceY + radius + dropHeight, 0.0f};
  def.mass = 1.0f;
  def.userId = 2;
  const BodyId sphere = world.createBody(def);
  ASSERT_FALSE(sphere.isNull());

  // Free fall: after 0.5 s it has fallen g t² / 2 (one step of Euler error allowed).
  simulate(0.5f);
  EXPECT_NEAR(position(sphere).y, def.position.y - 0.5f * kGravity * 0.25f,
              kGravity * 0.5f * kStep);
  EXPECT_NEAR(world.getVelocity(sphere)->y, -kGravity * 0.5f, 1e-3f);

  simulate(3.5f);
  EXPECT_NEAR(position(sphere).y, c.surfaceY + radius, 0.02f);
  EXPECT_NEAR(glm::length(*world.getVelocity(sphere)), 0.0f, 0.05f);

  // One begin, when it reaches the surface (t = sqrt(2 h / g)), though it rests on it for seconds.
  const std::vector<SeenBegin> begins = beginsBetween(1, 2);
  ASSERT_EQ(begins.size(), 1u);
  const float landing = std::sqrt(2.0f * dropHeight / kGravity);
  EXPECT_NEAR(float(begins[0].step) * kStep, landing, 3 * kStep);
  const ContactBegin& b = begins[0].begin;
  EXPECT_FALSE(b.trigger);
  EXPECT_FALSE(b.swept);
  EXPECT_NEAR(b.point.x, 0.0f, 0.01f);
  EXPECT_NEAR(b.point.z, 0.0f, 0.01f);
  EXPECT_NEAR(b.point.y, c.surfaceY, 0.2f);  // it is a little inside when first seen
  // The normal points from bodyB towards bodyA.
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  EXPECT_NEAR(glm::dot(b.normal, b.userA == 2 ? up : -up), 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, LandingTest,
                         ::testing::Values(LandingCase{"Box", GroundKind::Box, 0.0f},
                                           LandingCase{"HeightField", GroundKind::HeightField,
                                                       1.25f},
                                           LandingCase{"Mesh", GroundKind::Mesh, 0.75f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Velocity, force mode, drag

TEST_F(PhysicsWorldTest, ForceActsForOneStepAsVelocityChangeForceTimesStepOverMass) {
  struct Case {
    float mass;
    glm::vec3 force;
    bool gravity;
    float drag;
    glm::vec3 startVelocity;
  };
  // mass  force                 gravity  drag   start velocity
  const Case cases[] = {
      {1.0f, {10.0f, 0.0f, 0.0f}, false, 0.0f, {0.0f, 0.0f, 0.0f}},
      {0.1f, {0.0f, 720.0f, 3300.0f}, true, 0.0f, {0.0f, 0.0f, 0.0f}},  // fastest arrow launch
      {4.0f, {-8.0f, 2.0f, 6.0f}, true, 0.0f, {1.0f, 2.0f, 3.0f}},
      {2.0f, {0.0f, 0.0f, 0.0f}, false, 1.5f, {10.0f, 0.0f, 0.0f}},
  };
  uint64_t userId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mass " << c.mass << " drag " << c.drag);
    BodyDef def;
    def.shape = SphereShape{0.1f};
    def.position = {float(userId) * 3.0f, 100.0f, 0.0f};
    def.mass = c.mass;
    def.useGravity = c.gravity;
    def.linearDrag = c.drag;
    def.userId = userId++;
    const BodyId body = world.createBody(def);
    ASSERT_TRUE(world.setVelocity(body, c.startVelocity));
    ASSERT_TRUE(world.addForce(body, c.force));
    world.step(kStep);
    const glm::vec3 g = c.gravity ? glm::vec3(0.0f, -kGravity, 0.0f) : glm::vec3(0.0f);
    const glm::vec3 expected =
        c.startVelocity / (1.0f + c.drag * kStep) + (c.force / c.mass + g) * kStep;
    const glm::vec3 v = *world.getVelocity(body);
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f);
    // The force is gone after its step: only gravity and drag change the velocity further.
    world.step(kStep);
    const glm::vec3 next = v / (1.0f + c.drag * kStep) + g * kStep;
    EXPECT_NEAR(glm::length(*world.getVelocity(body) - next), 0.0f, 1e-3f);
    world.destroyBody(body);
  }
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsHandMovesAndIgnoresGravityAndForces) {
  const BodyId body = unit({0.0f, 0.0f, 0.0f}, 5);
  // Moved 0.1 along x every step: it reports the velocity of the move, 5 units per second.
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(world.setTransform(body, {0.1f * float(i), 0.0f, 0.0f}, yaw(90.0f)));
    ASSERT_TRUE(world.addForce(body, {0.0f, 1000.0f, 0.0f}));
    world.step(kStep);
  }
  EXPECT_NEAR(position(body).x, 1.0f, 1e-5f);
  EXPECT_NEAR(position(body).y, 0.0f, 1e-5f);
  EXPECT_NEAR(world.getVelocity(body)->x, 5.0f, 1e-3f);
  const glm::quat rotation = world.getTransform(body)->rotation;
  EXPECT_NEAR(std::abs(glm::dot(rotation, yaw(90.0f))), 1.0f, 1e-5f);
}

TEST_F(PhysicsWorldTest, ArrowMadeKinematicStopsAndMovesOnlyByHand) {
  const BodyId flying = arrow({0.0f, 10.0f, 0.0f}, yaw(0.0f), true, 7);
  world.setVelocity(flying, {0.0f, 5.0f, 30.0f});
  simulate(0.2f);
  const glm::vec3 stuckAt = position(flying);
  ASSERT_TRUE(world.setVelocity(flying, {0.0f, 0.0f, 0.0f}));
  ASSERT_TRUE(world.setKinematic(flying, true));
  simulate(1.0f);
  EXPECT_NEAR(glm::length(position(flying) - stuckAt), 0.0f, 1e-5f);
  // Dynamic again: gravity takes it from rest.
  ASSERT_TRUE(world.setKinematic(flying, false));
  simulate(0.5f);
  EXPECT_NEAR(position(flying).y, stuckAt.y - 0.5f * kGravity * 0.25f, kGravity * 0.5f * kStep);
}

// ---------------------------------------------------------------------------------------------
// Ray casts

TEST_F(PhysicsWorldTest, DownwardRaysHitTheTerrainSurface) {
  const BodyId terrain = slopeTerrain(1);
  const glm::vec3 normal = glm::normalize(glm::vec3(-0.2f, 1.0f, 0.1f));
  struct Case {
    float x, z;
  };
  // Grid vertices, cell middles and points near the edges.
  const Case hits[] = {{0.0f, 0.0f}, {3.5f, -2.25f}, {-9.9f, 9.9f}, {7.3f, 4.6f}, {-0.5f, -8.5f}};
  for (const Case& c : hits) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
    const std::optional<RayHit> hit = world.raycast({c.x, 20.0f, c.z}, {0.0f, -1.0f, 0.0f}, 40.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, slopeHeight(c.x, c.z), 1e-3f);
    EXPECT_NEAR(hit->distance, 20.0f - slopeHeight(c.x, c.z), 1e-3f);
    EXPECT_NEAR(glm::dot(hit->normal, normal), 1.0f, 1e-4f);
    EXPECT_EQ(hit->userId, 1u);
    EXPECT_EQ(hit->body, terrain);
  }
  // Misses: beside the terrain, pointing away, too short.
  EXPECT_FALSE(world.raycast({10.5f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 40.0f));
  EXPECT_FALSE(world.raycast({0.0f, 20.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
  EXPECT_FALSE(world.raycast({0.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 18.9f));
  // Unlimited length from far away keeps its precision.
  const std::optional<RayHit> far = world.raycast({2.0f, 5000.0f, 2.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(far.has_value());
  EXPECT_NEAR(far->point.y, slopeHeight(2.0f, 2.0f), 1e-3f);
}

TEST_F(PhysicsWorldTest, RaysSeeAKinematicBodyRightAfterItIsMovedByHand) {
  slopeTerrain(1);
  const BodyId body = unit({0.0f, slopeHeight(0.0f, 0.0f), 0.0f}, 5);
  const glm::vec3 down(0.0f, -1.0f, 0.0f);
  const float top = slopeHeight(0.0f, 0.0f) + 1.8f;
  ASSERT_EQ(world.raycast({0.0f, 20.0f, 0.0f}, down)->body, body);
  EXPECT_NEAR(world.raycast({0.0f, 20.0f, 0.0f}, down)->point.y, top, 1e-3f);

  // No step in between: the ray must already see the body at its new place.
  ASSERT_TRUE(world.setTransform(body, {4.0f, slopeHeight(4.0f, 3.0f), 3.0f}, yaw(0.0f)));
  EXPECT_EQ(world.raycast({0.0f, 20.0f, 0.0f}, down)->userId, 1u);
  const std::optional<RayHit> moved = world.raycast({4.0f, 20.0f, 3.0f}, down);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->userId, 5u);
  EXPECT_NEAR(moved->point.y, slopeHeight(4.0f, 3.0f) + 1.8f, 1e-3f);

  // Units are triggers but still hittable; a ground-only mask looks through them.
  const std::optional<RayHit> ground =
      world.raycast({4.0f, 20.0f, 3.0f}, down, PhysicsWorld::kUnlimited, 1u << kGroundLayer);
  ASSERT_TRUE(ground.has_value());
  EXPECT_EQ(ground->userId, 1u);
  // Sideways into the capsule: the normal faces the ray.
  const std::optional<RayHit> side = world.raycast({-6.0f, slopeHeight(4.0f, 3.0f) + 1.0f, 3.0f},
                                                   {1.0f, 0.0f, 0.0f}, 20.0f, 1u << kUnitLayer);
  ASSERT_TRUE(side.has_value());
  EXPECT_NEAR(side->point.x, 4.0f - 0.4f, 1e-3f);
  EXPECT_NEAR(side->normal.x, -1.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Contact begins

TEST_F(PhysicsWorldTest, ContactBeginsOncePerTouchingStartWithPointAndNormal) {
  // A walker (kinematic capsule moved by hand) goes through a standing body along x, back, and
  // through again: three touching starts.
  enum class Standing { Unit, SolidCapsule, TriggerBox };
  struct Case {
    const char* name;
    Standing standing;
    bool walkerTrigger;
    float reach;  // centre distance at first touch
  };
  // name                          standing               walker trigger  reach
  const Case cases[] = {
      {"unit meets unit", Standing::Unit, true, 0.8f},
      {"solid kinematic capsules", Standing::SolidCapsule, false, 0.8f},
      {"trigger box meets unit", Standing::TriggerBox, true, 0.9f},
  };
  uint64_t nextId = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float z = float(nextId) * 10.0f;  // each case in its own place
    const uint64_t standingUser = nextId++;
    const uint64_t walkerUser = nextId++;
    BodyDef capsule;
    capsule.shape = CapsuleShape{0.4f, 1.8f};
    capsule.center = {0.0f, 0.9f, 0.0f};
    capsule.kinematic = true;

    BodyDef standing = capsule;
    standing.position = {0.0f, 0.0f, z};
    standing.trigger = c.standing == Standing::Unit;
    if (c.standing == Standing::TriggerBox) {
      standing = BodyDef{};
      standing.shape = BoxShape{{0.5f, 1.0f, 0.5f}};
      standing.position = {0.0f, 1.0f, z};
      standing.trigger = true;
    }
    standing.userId = standingUser;
    ASSERT_FALSE(world.createBody(standing).isNull());
    BodyDef walkerDef = capsule;
    walkerDef.position = {-3.0f, 0.0f, z};
    walkerDef.trigger = c.walkerTrigger;
    walkerDef.userId = walkerUser;
    const BodyId walker = world.createBody(walkerDef);

    // x goes -3 → 3 → -3 → 3 in steps of 0.1 (60 steps per pass).
    auto walkX = [](int step) {
      const int phase = step % 120;
      return phase <= 60 ? -3.0f + 0.1f * float(phase) : 3.0f - 0.1f * float(phase - 60);
    };
    seen.clear();
    const int start = stepCount;
    simulate(3.0f * kStep * 60.0f, [&](int step) {
      world.setTransform(walker, {walkX(step - start), 0.0f, z}, yaw(0.0f));
    });

    const std::vector<SeenBegin> begins = beginsBetween(standingUser, walkerUser);
    ASSERT_EQ(begins.size(), 3u);
    for (const SeenBegin& s : begins) {
      const ContactBegin& b = s.begin;
      EXPECT_EQ(b.trigger, standing.trigger || c.walkerTrigger);
      const float walkerX = walkX(s.step - start);
      EXPECT_NEAR(std::abs(walkerX), c.reach, 0.1f + 1e-4f);
      // The point lies between the two, the normal along x from bodyB towards bodyA.
      EXPECT_LE(std::abs(b.point.x), std::abs(walkerX) + 1e-3f);
      EXPECT_NEAR(b.point.z, z, 1e-3f);
      const float ax = b.bodyA == walker ? walkerX : 0.0f;
      const float bx = b.bodyB == walker ? walkerX : 0.0f;
      EXPECT_NEAR(b.normal.x, ax > bx ? 1.0f : -1.0f, 1e-3f);
    }
  }
}

TEST_F(PhysicsWorldTest, LayersThatDoNotMeetMakeNoContacts) {
  world.setLayersCollide(kUnitLayer, kGroundLayer, false);
  EXPECT_FALSE(world.layersCollide(kGroundLayer, kUnitLayer));
  groundBox(1);
  unit({0.0f, -0.1f, 0.0f}, 5);  // sunk into the ground
  unit({0.5f, -0.1f, 0.0f}, 6);  // overlapping the first unit
  simulate(0.1f);
  EXPECT_TRUE(beginsBetween(1, 5).empty());
  EXPECT_TRUE(beginsBetween(1, 6).empty());
  EXPECT_EQ(beginsBetween(5, 6).size(), 1u);
  // Switching the pair back on applies to bodies that already exist.
  world.setLayersCollide(kUnitLayer, kGroundLayer, true);
  simulate(0.1f);
  EXPECT_EQ(beginsBetween(1, 5).size(), 1u);
  EXPECT_EQ(beginsBetween(1, 6).size(), 1u);
  EXPECT_EQ(beginsBetween(5, 6).size(), 1u);
}

TEST_F(PhysicsWorldTest, PassiveBodiesMeetOnlyBodiesThatAreNotPassive) {
  // Two passive units sunk into passive ground and into each other, and a non-passive crate
  // dropped onto all of them.
  BodyDef groundDef;
  groundDef.shape = BoxShape{{50.0f, 0.5f, 50.0f}};
  groundDef.position = {0.0f, -0.5f, 0.0f};
  groundDef.userId = 1;
  groundDef.passive = true;
  world.createBody(groundDef);
  for (uint64_t id : {5u, 6u}) {
    BodyDef def;
    def.shape = CapsuleShape{0.4f, 1.8f};
    def.center = {0.0f, 0.9f, 0.0f};
    def.position = {id == 5u ? 0.0f : 0.5f, -0.1f, 0.0f};
    def.kinematic = true;
    def.userId = id;
    def.passive = true;
    world.createBody(def);
  }
  BodyDef crateDef;
  crateDef.shape = BoxShape{{1.0f, 0.25f, 1.0f}};
  crateDef.position = {0.25f, 2.5f, 0.0f};
  crateDef.mass = 1.0f;
  crateDef.userId = 7;
  world.createBody(crateDef);
  simulate(1.0f);
  EXPECT_TRUE(beginsBetween(1, 5).empty());
  EXPECT_TRUE(beginsBetween(1, 6).empty());
  EXPECT_TRUE(beginsBetween(5, 6).empty());
  EXPECT_EQ(beginsBetween(7, 5).size(), 1u);
  EXPECT_EQ(beginsBetween(7, 6).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Arrows

// The fastest launch the game makes: d = 60 units to the target, F = (0, d·12 + dy·45, d·55) for
// one step on a 0.1 kg arrow; at 660 units/s it moves 13 units per step.
struct ArrowCase {
  const char* name;
  bool arrowTrigger;
  float heightDifference;  // dy, target y − archer y
  int segment;             // the capsule stands in the middle of the path of this step
  float sideOffset;        // and this far beside the path, world units
  float radius;            // unit capsule radius
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
  *os << c.name;
}

class ArrowTest : public PhysicsWorldTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowTest, FastestArrowCannotPassThroughAUnit) {
  const ArrowCase& c = GetParam();
  const float d = 60.0f;
  const glm::vec3 force(0.0f, d * 12.0f + c.heightDifference * 45.0f, d * 55.0f);
  const glm::vec3 launch(0.0f, 1.5f, 0.0f);

  // First fly the arrow alone and record its path.
  std::vector<glm::vec3> path;
  {
    PhysicsWorld free;
    BodyDef def;
    def.shape = BoxShape{{0.02f, 0.02f, 0.3f}};
    def.position = launch;
    def.mass = 0.1f;
    def.trigger = c.arrowTrigger;
    def.bullet = true;
    const BodyId a = free.createBody(def);
    free.addForce(a, force);
    path.push_back(launch);
    for (int i = 0; i < c.segment; ++i) {
      free.step(kStep);
      path.push_back(free.getTransform(a)->position);
    }
    EXPECT_GT(glm::length(path[1] - path[0]), 10.0f);  // it really is that fast
  }

  // A unit centred on the middle of one step's path, a little to the side.
  const glm::vec3 middle = 0.5f * (path[size_t(c.segment - 1)] + path[size_t(c.segment)]);
  const glm::vec3 unitFeet = middle + glm::vec3(c.sideOffset, -0.9f, 0.0f);
  unit(unitFeet, 5, c.radius);
  const BodyId flying = arrow(launch, yaw(0.0f), c.arrowTrigger, 9);
  world.addForce(flying, force);
  simulate(kStep * float(c.segment + 2));

  const std::vector<SeenBegin> begins = beginsBetween(9, 5);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].step, c.segment);
  const ContactBegin& b = begins[0].begin;
  EXPECT_EQ(b.userA, 9u);  // found by the arrow's sweep
  EXPECT_TRUE(b.swept);
  EXPECT_TRUE(b.trigger);
  // The point is on the capsule's surface, on the side the arrow came from.
  const glm::vec3 axisPoint(
      unitFeet.x, glm::clamp(b.point.y, unitFeet.y + c.radius, unitFeet.y + 1.8f - c.radius),
      unitFeet.z);
  EXPECT_NEAR(glm::length(b.point - axisPoint), c.radius, 0.01f);
  EXPECT_LT(b.point.z, unitFeet.z);
  EXPECT_LT(b.normal.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Launches, ArrowTest,
                         ::testing::Values(
                             // name                  trigger  dy     step  side   radius
                             ArrowCase{"FirstStep", true, 0.0f, 1, 0.0f, 0.3f},
                             ArrowCase{"ThinUnitGrazed", true, 0.0f, 3, 0.25f, 0.3f},
                             ArrowCase{"HighTarget", true, 8.0f, 5, -0.2f, 0.3f},
                             ArrowCase{"WideUnit", true, 0.0f, 10, 0.4f, 0.5f},
                             ArrowCase{"SolidArrow", false, 0.0f, 4, 0.1f, 0.3f},
                             ArrowCase{"SolidArrowHighTarget", false, 8.0f, 2, 0.2f, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, ArrowPassingAnOwnSideUnitStillHitsTheEnemyBehindIt) {
  // Both units stand in one step's path: the sweep reports them in path order.
  const BodyId flying = arrow({0.0f, 1.0f, 0.0f}, yaw(0.0f), true, 9);
  unit({0.0f, 0.0f, 4.0f}, 5);  // own side, first on the path
  unit({0.0f, 0.0f, 8.0f}, 6);  // enemy, further on
  world.setVelocity(flying, {0.0f, 0.0f, 500.0f});
  world.step(kStep);
  const std::vector<ContactBegin>& begins = world.contactBegins();
  ASSERT_EQ(begins.size(), 2u);
  EXPECT_EQ(begins[0].userB, 5u);
  EXPECT_EQ(begins[1].userB, 6u);
  EXPECT_NEAR(begins[0].point.z, 4.0f - 0.4f, 0.06f);
  EXPECT_NEAR(begins[1].point.z, 8.0f - 0.4f, 0.06f);
}

// ---------------------------------------------------------------------------------------------
// Disabled and destroyed bodies

TEST_F(PhysicsWorldTest, DisabledBodiesNeitherCollideNorGetHitByRays) {
  groundBox(1);
  BodyDef shelfDef;
  shelfDef.shape = BoxShape{{2.0f, 0.25f, 2.0f}};
  shelfDef.position = {0.0f, 3.0f, 0.0f};
  shelfDef.userId = 2;
  shelfDef.enabled = false;
  const BodyId shelf = world.createBody(shelfDef);
  const BodyId sleeper = unit({5.0f, 0.0f, 0.0f}, 3);
  ASSERT_TRUE(world.setEnabled(sleeper, false));
  EXPECT_EQ(world.isEnabled(sleeper), false);

  BodyDef ballDef;
  ballDef.shape = SphereShape{0.5f};
  ballDef.position = {0.0f, 6.0f, 0.0f};
  ballDef.mass = 1.0f;
  ballDef.userId = 4;
  const BodyId ball = world.createBody(ballDef);
  const BodyId walker = unit({5.0f, 0.0f, 0.0f}, 5);  // right inside the disabled unit

  const glm::vec3 down(0.0f, -1.0f, 0.0f);
  EXPECT_EQ(world.raycast({0.0f, 10.0f, 0.0f}, down)->userId, 4u);  // through the shelf
  EXPECT_EQ(world.raycast({5.0f, 10.0f, 0.0f}, down)->userId, 5u);  // not the sleeper
  simulate(2.0f);
  EXPECT_NEAR(position(ball).y, 0.5f, 0.02f);  // fell through the shelf onto the ground
  EXPECT_TRUE(beginsBetween(2, 4).empty());
  EXPECT_TRUE(beginsBetween(3, 5).empty());

  // Enabled again, the shelf stops rays and the units' overlap is a new contact.
  ASSERT_TRUE(world.setEnabled(shelf, true));
  ASSERT_TRUE(world.setEnabled(sleeper, true));
  EXPECT_EQ(world.raycast({0.0f, 10.0f, 0.0f}, down)->userId, 2u);
  simulate(0.1f);
  EXPECT_EQ(beginsBetween(3, 5).size(), 1u);
  // Off and on between two steps still ends the contact and begins it again.
  ASSERT_TRUE(world.setEnabled(walker, false));
  ASSERT_TRUE(world.setEnabled(walker, true));
  simulate(0.1f);
  EXPECT_EQ(beginsBetween(3, 5).size(), 2u);
}

TEST_F(PhysicsWorldTest, StaleIdResolvesToNothing) {
  const BodyId old = unit({0.0f, 0.0f, 0.0f}, 5);
  ASSERT_TRUE(world.isValid(old));
  ASSERT_TRUE(world.destroyBody(old));

  EXPECT_FALSE(world.isValid(old));
  EXPECT_FALSE(world.destroyBody(old));
  EXPECT_FALSE(world.userId(old));
  EXPECT_FALSE(world.getTransform(old));
  EXPECT_FALSE(world.getVelocity(old));
  EXPECT_FALSE(world.isEnabled(old));
  EXPECT_FALSE(world.setTransform(old, {1.0f, 0.0f, 0.0f}, yaw(0.0f)));
  EXPECT_FALSE(world.setVelocity(old, {1.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(world.addForce(old, {1.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(world.setKinematic(old, false));
  EXPECT_FALSE(world.setEnabled(old, false));
  EXPECT_FALSE(world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}));
  EXPECT_FALSE(world.isValid(BodyId{}));

  // The slot is reused by the next body, under a new generation; the old id stays stale.
  const BodyId next = unit({0.0f, 0.0f, 0.0f}, 6);
  EXPECT_EQ(next.index, old.index);
  EXPECT_NE(next, old);
  EXPECT_FALSE(world.isValid(old));
  EXPECT_FALSE(world.destroyBody(old));
  EXPECT_TRUE(world.isValid(next));
  EXPECT_EQ(world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f})->body, next);
}

TEST_F(PhysicsWorldTest, InvalidDefinitionsCreateNothing) {
  const float nan = std::nanf("");
  std::vector<BodyDef> bad(10);
  bad[0].shape = SphereShape{0.0f};
  bad[1].shape = BoxShape{{1.0f, -1.0f, 1.0f}};
  bad[2].shape = CapsuleShape{0.5f, nan};
  bad[3].shape = HeightFieldShape{3, 3, 1.0f, std::vector<float>(8, 0.0f)};  // 9 needed
  bad[4].shape = MeshShape{{{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}};               // index 2 missing
  bad[5].shape = HeightFieldShape{};
  bad[5].mass = 1.0f;  // dynamic terrain
  bad[6].position = {nan, 0.0f, 0.0f};
  bad[7].mass = -1.0f;
  bad[8].layer = 32;
  bad[9].rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(world.createBody(bad[i]).isNull());
  }
  EXPECT_FALSE(world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}));
}

// ---------------------------------------------------------------------------------------------
// Determinism

// A small battle: units walking through each other on terrain, arrows, a falling crate.
uint64_t runScriptedScene(std::vector<ContactBegin>& begins) {
  PhysicsWorld world;
  HeightFieldShape field;
  field.countX = 33;
  field.countZ = 33;
  field.heights.resize(33 * 33);
  for (size_t i = 0; i < field.heights.size(); ++i) {
    field.heights[i] = 0.3f * std::sin(float(i % 33) * 0.4f) * std::cos(float(i / 33) * 0.3f);
  }
  BodyDef ground;
  ground.shape = field;
  ground.position = {-16.0f, 0.0f, -16.0f};
  world.createBody(ground);
  std::vector<BodyId> units;
  for (int i = 0; i < 20; ++i) {
    BodyDef def;
    def.shape = CapsuleShape{0.4f, 1.8f};
    def.center = {0.0f, 0.9f, 0.0f};
    def.kinematic = true;
    def.trigger = true;
    def.userId = uint64_t(100 + i);
    def.position = {float(i % 5) * 2.0f - 4.0f, 0.0f, float(i / 5) * 2.0f - 4.0f};
    units.push_back(world.createBody(def));
  }
  BodyDef crate;
  crate.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
  crate.position = {0.3f, 6.0f, 0.2f};
  crate.rotation = glm::angleAxis(0.5f, glm::normalize(glm::vec3(1.0f, 0.3f, 0.2f)));
  crate.mass = 3.0f;
  const BodyId crateId = world.createBody(crate);
  std::vector<BodyId> arrows;
  for (int step = 0; step < 150; ++step) {
    for (size_t i = 0; i < units.size(); ++i) {
      const float t = float(step) * kStep;
      const glm::vec3 p0 = world.getTransform(units[i])->position;
      world.setTransform(units[i],
                         p0 + glm::vec3(std::sin(t + float(i)), 0.0f, std::cos(t)) * 0.05f,
                         glm::angleAxis(t, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    if (step % 10 == 0) {
      BodyDef def;
      def.shape = BoxShape{{0.02f, 0.02f, 0.3f}};
      def.position = {-8.0f, 1.5f, float(step % 40) * 0.1f - 2.0f};
      def.mass = 0.1f;
      def.trigger = true;
      def.bullet = true;
      def.userId = uint64_t(1000 + step);
      arrows.push_back(world.createBody(def));
      world.addForce(arrows.back(), {2000.0f, 300.0f, 0.0f});
    }
    if (arrows.size() > 4) {
      world.destroyBody(arrows.front());
      arrows.erase(arrows.begin());
    }
    world.step(kStep);
    begins.insert(begins.end(), world.contactBegins().begin(), world.contactBegins().end());
  }
  // FNV-1a over the raw bits of the crate's and the arrows' final state.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    }
  };
  std::vector<BodyId> bodies = arrows;
  bodies.push_back(crateId);
  for (BodyId id : bodies) {
    const BodyPose pose = *world.getTransform(id);
    const glm::vec3 v = *world.getVelocity(id);
    mix(&pose.position, sizeof pose.position);
    mix(&pose.rotation, sizeof pose.rotation);
    mix(&v, sizeof v);
  }
  return hash;
}

TEST(PhysicsWorldDeterminism, SameInputsGiveTheSameResults) {
  std::vector<ContactBegin> first, second;
  const uint64_t a = runScriptedScene(first);
  const uint64_t b = runScriptedScene(second);
  EXPECT_EQ(a, b);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_GT(first.size(), 20u);  // the scene does make contacts
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].userA, second[i].userA);
    EXPECT_EQ(first[i].userB, second[i].userB);
    EXPECT_EQ(std::memcmp(&first[i].point, &second[i].point, sizeof first[i].point), 0);
  }
}

}  // namespace
}  // namespace platform

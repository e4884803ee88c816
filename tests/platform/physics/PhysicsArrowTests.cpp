// Arrows as the game fires them: a light continuous rigid body with a trigger box, launched by one
// step of force, sticking into the first unit of the other side it enters.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/core/Ref.h"
#include "platform/physics/Physics.h"
#include "tests/platform/physics/PhysicsSceneFixture.h"

namespace platform {
namespace {

using testing_support::ContactLog;
using testing_support::kGravity;
using testing_support::kStep;
using testing_support::PhysicsSceneTest;

constexpr float kArrowMass = 0.1f;
const Vec3 kLaunch{0.0f, 1.5f, 0.0f};
// The fastest launch the game makes: d = 60 units, F = (0, d × 12, d × 55) for one step; the
// arrow then covers 13.2 units per step.
const Vec3 kForce{0.0f, 60.0f * 12.0f, 60.0f * 55.0f};

/// Sticks its arrow into the first unit of the other side it enters, as the game's arrows do.
class StickOnHit : public Behaviour {
 public:
  std::string archerTag = "Knight";
  Ref<GameObject> stuckIn;

  template <class V>
  void visit(V& v) {
    v("archerTag", archerTag);
  }

 protected:
  void onTriggerEnter(const Collision& collision) override {
    const std::string& tag = collision.other->tag();
    if (stuckIn || (tag != "Enemy" && tag != "Knight") || tag == archerTag) return;
    Rigidbody& body = *getComponent<Rigidbody>();
    body.setVelocity(Vec3(0.0f));
    body.setKinematic(true);
    transform().setParent(&collision.other->transform());
    stuckIn.reset(collision.other);
  }
};

// The arrow's path without targets, by the integration the world uses (velocity first, then
// position): entry k is the position after k steps.
std::vector<Vec3> freePath(int steps) {
  std::vector<Vec3> path{kLaunch};
  Vec3 velocity(0.0f);
  for (int k = 1; k <= steps; ++k) {
    velocity += ((k == 1 ? kForce / kArrowMass : Vec3(0.0f)) + Vec3(0.0f, -kGravity, 0.0f)) * kStep;
    path.push_back(path.back() + velocity * kStep);
  }
  return path;
}

// Where the straight step segments of the path cross depth z.
Vec3 pathAtZ(const std::vector<Vec3>& path, float z) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i].z >= z) {
      const float t = (z - path[i - 1].z) / (path[i].z - path[i - 1].z);
      return glm::mix(path[i - 1], path[i], t);
    }
  }
  return path.back();
}

struct Target {
  const char* tag;
  float z;  // depth where it stands on the path, world units
};

struct ArrowCase {
  const char* name;
  std::vector<Target> targets;
  int stuckIn;       // index of the target the arrow sticks in; -1: none
  bool layersApart;  // arrow and units on layers that do not meet
  bool crowd;        // units (and the arrow once stuck, a sphere then) in the crowd grid
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
  *os << c.name;
}

class ArrowSceneTest : public PhysicsSceneTest, public ::testing::WithParamInterface<ArrowCase> {
 protected:
  static void SetUpTestSuite() {
    PhysicsSceneTest::SetUpTestSuite();
    ComponentRegistry::instance().add<StickOnHit>("StickOnHit");
  }

  // The arrow template, in a prefab library as the game keeps it.
  GameObject& arrowTemplate(int layer, bool sphere) {
    prefabs.markAsPrefabLibrary();
    GameObject& arrow = prefabs.createObject("Arrow");
    arrow.layer = layer;
    Rigidbody& body = arrow.addComponent<Rigidbody>();
    body.setMass(kArrowMass);
    body.setContinuous(true);
    if (sphere) {
      auto& ball = arrow.addComponent<SphereCollider>();
      ball.setRadius(0.08f);
      ball.setTrigger(true);
    } else {
      auto& box = arrow.addComponent<BoxCollider>();
      box.setSize({0.04f, 0.04f, 0.6f});
      box.setTrigger(true);
    }
    arrow.addComponent<StickOnHit>();
    arrow.addComponent<ContactLog>();
    return arrow;
  }

  Scene prefabs{"Prefabs"};
};

TEST_P(ArrowSceneTest, LaunchedArrowSticksInTheFirstEnemyOnItsPathAndMovesWithIt) {
  const ArrowCase& c = GetParam();
  const int unitLayer = c.layersApart ? 5 : 0;
  const int arrowLayer = c.layersApart ? 6 : 0;
  if (c.layersApart) Physics::setLayersCollide(scene, unitLayer, arrowLayer, false);
  if (c.crowd) {
    Physics::setCrowdLayer(scene, unitLayer, true);
    Physics::setCrowdLayer(scene, arrowLayer, true);
  }

  // Units stand across the path with their middle (0.9 above the feet) on it.
  const std::vector<Vec3> path = freePath(8);
  std::vector<GameObject*> units;
  for (const Target& t : c.targets) {
    const Vec3 onPath = pathAtZ(path, t.z);
    GameObject& u = unit({onPath.x, onPath.y - 0.9f, t.z}, t.tag);
    u.layer = unitLayer;
    log(u);
    units.push_back(&u);
  }
  GameObject& arrow =
      scene.instantiate(arrowTemplate(arrowLayer, c.crowd), kLaunch, Quat(1, 0, 0, 0));
  Collider& arrowCollider = *arrow.getComponent<Collider>();
  ContactLog& arrowLog = *arrow.getComponent<ContactLog>();
  arrowLog.counter = counter;
  Rigidbody& body = *arrow.getComponent<Rigidbody>();
  ASSERT_TRUE(body.continuous());
  ASSERT_TRUE(arrowCollider.isTrigger());
  body.addForce(kForce);

  // One step of force: Δv = F × step / m, plus gravity.
  steps(1);
  for (GameObject* u : units)
    EXPECT_EQ(physics().inCrowdGrid(*u->getComponent<Collider>()), c.crowd);
  const Vec3 launched = kForce * kStep / kArrowMass + Vec3(0.0f, -kGravity * kStep, 0.0f);
  EXPECT_NEAR(glm::length(body.velocity() - launched), 0.0f, 1e-2f);
  steps(5);

  const StickOnHit& stick = *arrow.getComponent<StickOnHit>();
  if (c.stuckIn < 0) {
    EXPECT_FALSE(stick.stuckIn);
    EXPECT_GT(arrow.transform().position().z, 60.0f);
    EXPECT_TRUE(arrowLog.seen.empty());
    return;
  }
  GameObject& target = *units[size_t(c.stuckIn)];
  ASSERT_EQ(stick.stuckIn.get(), &target);
  EXPECT_EQ(arrow.transform().parent(), &target.transform());
  EXPECT_TRUE(body.isKinematic());
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "unit " << i);
    // Units before the stuck one on the path are crossed and told; those behind are not reached.
    const size_t expected = int(i) <= c.stuckIn ? 1u : 0u;
    EXPECT_EQ(arrowLog.with(*units[i]).size(), expected);
    EXPECT_EQ(units[i]->getComponent<ContactLog>()->with(arrow).size(), expected);
  }
  const ContactLog::Seen hit = arrowLog.with(target).front();
  EXPECT_EQ(hit.step, 3);  // z 26.4 → 39.6
  EXPECT_TRUE(hit.trigger);

  // It stopped where it met the capsule, on the near side, not at the end of its step.
  const Vec3 feet = target.transform().position();
  const Vec3 stuckAt = arrow.transform().position();
  const Vec3 axis(feet.x, std::clamp(stuckAt.y, feet.y + 0.4f, feet.y + 1.4f), feet.z);
  EXPECT_NEAR(glm::length(stuckAt - axis), 0.4f + body.sweepRadius(), 0.03f);
  EXPECT_LT(stuckAt.z, feet.z);

  // The unit walks and turns; the kinematic arrow, its child, goes with it.
  const Vec3 inUnit = target.transform().inverseTransformPoint(stuckAt);
  for (int i = 0; i < 30; ++i) {
    target.transform().localPosition += Vec3(0.05f, 0.0f, 0.02f);
    target.transform().localRotation = quatFromEuler({0.0f, 3.0f * float(i), 0.0f});
    steps(1);
  }
  const Vec3 now = arrow.transform().position();
  EXPECT_NEAR(glm::length(target.transform().inverseTransformPoint(now) - inUnit), 0.0f, 1e-4f);
  // Stopped, it left Bullet for the grid when it is on a crowd layer.
  EXPECT_EQ(physics().inCrowdGrid(arrowCollider), c.crowd);
  if (!c.crowd) {
    const Vec3 bodyAt = physics().world().getTransform(physics().bodyOf(arrowCollider))->position;
    EXPECT_NEAR(glm::length(bodyAt - now), 0.0f, 1e-4f);
  }
  EXPECT_GT(glm::length(now - stuckAt), 1.0f);
  // Touching all along: no second enter.
  EXPECT_EQ(arrowLog.with(target).size(), 1u);

  // The stuck arrow keeps its trigger: another unit that walks into it is told, and so is it.
  GameObject& comer = unit(now - Vec3(0.0f, 0.9f, 0.2f), "Enemy");
  comer.layer = unitLayer;
  steps(1);
  ASSERT_EQ(arrowLog.with(comer).size(), 1u);
  EXPECT_TRUE(arrowLog.with(comer).front().trigger);
  EXPECT_EQ(arrowLog.with(target).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, ArrowSceneTest,
    ::testing::Values(
        // name                     targets on the path (tag, z)    stuck in  apart  crowd
        ArrowCase{"EnemyThirtyUnitsAway", {{"Enemy", 30.0f}}, 0, false, false},
        ArrowCase{"OwnSidePassed", {{"Knight", 28.0f}, {"Enemy", 33.0f}}, 1, false, false},
        ArrowCase{
            "FirstOfTwoEnemiesInOneStep", {{"Enemy", 28.0f}, {"Enemy", 33.0f}}, 0, false, false},
        ArrowCase{"LayersThatDoNotMeet", {{"Enemy", 30.0f}}, -1, true, false},
        ArrowCase{"CrowdEnemyThirtyUnitsAway", {{"Enemy", 30.0f}}, 0, false, true},
        ArrowCase{"CrowdOwnSidePassed", {{"Knight", 28.0f}, {"Enemy", 33.0f}}, 1, false, true},
        ArrowCase{"CrowdFirstOfTwoEnemiesInOneStep",
                  {{"Enemy", 28.0f}, {"Enemy", 33.0f}},
                  0,
                  false,
                  true},
        ArrowCase{"CrowdLayersThatDoNotMeet", {{"Enemy", 30.0f}}, -1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/time/FrameLoop.h"

using namespace platform;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

float distXZ(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}
float speedXZ(const Vec3& v) {
  return glm::length(Vec2(v.x, v.z));
}

// Sets its agent's destination to the target's position every physics step, as a chasing unit does.
class Chaser : public Behaviour {
 public:
  Transform* target = nullptr;

 protected:
  void fixedUpdate() override {
    if (auto* agent = getComponent<NavMeshAgent>()) agent->setDestination(target->position());
  }
};

// Walks its object around a circle on the terrain (a target that keeps moving).
class CircleWalker : public Behaviour {
 public:
  const Terrain* ground = nullptr;
  float radius = 8.0f;
  float unitsPerSecond = 1.5f;

 protected:
  void update() override {
    angle_ += unitsPerSecond / radius * Time::deltaTime;
    const float x = radius * std::cos(angle_), z = radius * std::sin(angle_);
    transform().setPosition({x, ground->heightAt(x, z), z});
  }

 private:
  float angle_ = 0.0f;
};

class NavMeshAgentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerCoreComponents();
    registerNavComponents();
    NavSystem::setCacheDirectory("");  // no files from tests
  }
  void SetUp() override { Time::reset(); }

  // A 40 × 40 terrain centred on the origin, tagged as walkable ground.
  Terrain& ground(float relief = 1.5f, Scene* in = nullptr) {
    GameObject& object = (in ? *in : scene).createObject("Ground");
    object.setTag(NavSystem::kGroundTag);
    Terrain& terrain = object.addComponent<Terrain>();
    terrain.size = {40.0f, 40.0f};
    terrain.resolution = 41;
    terrain.reliefAmplitude = relief;
    terrain.reliefScale = 12.0f;
    return terrain;
  }
  NavMeshAgent& agent(const Vec3& at, Scene* in = nullptr) {
    GameObject& object = (in ? *in : scene).createObject("Unit");
    object.transform().setPosition(at);
    return object.addComponent<NavMeshAgent>();
  }
  Vec3 on(const Terrain& terrain, float x, float z) const { return {x, terrain.heightAt(x, z), z}; }
  void simulate(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrameSeconds));
    for (int i = 0; i < frames; ++i)
      loop.frame(scene, kFrameSeconds);
  }

  Scene scene{"Nav"};
  FrameLoop loop;
};

TEST_F(NavMeshAgentTest, WalksToItsDestinationOnTheTerrainAndStopsWithinStoppingDistance) {
  const Terrain& terrain = ground();
  NavMeshAgent& a = agent(on(terrain, -12.0f, -10.0f));
  a.stoppingDistance = 1.0f;
  const Vec3 destination = on(terrain, 12.0f, 9.0f);
  a.setDestination(destination);

  simulate(2.0f);
  Vec3 p = a.transform().position();
  EXPECT_NEAR(p.y, terrain.heightAt(p.x, p.z), 1e-4f) << "feet on the rendered ground";
  EXPECT_GT(speedXZ(a.velocity()), 3.0f) << "walking at about its speed of 3.5";
  const Vec3 heading = a.transform().forward();
  EXPECT_GT(glm::dot(glm::normalize(Vec2(heading.x, heading.z)),
                     glm::normalize(Vec2(a.velocity().x, a.velocity().z))),
            0.99f)
      << "faces where it walks";
  EXPECT_TRUE(a.hasPath());

  simulate(12.0f);
  p = a.transform().position();
  EXPECT_LE(glm::distance(p, destination), a.stoppingDistance + 0.05f);
  EXPECT_GT(glm::distance(p, destination), a.stoppingDistance - 0.3f) << "stops at, not on, it";
  EXPECT_NEAR(p.y, terrain.heightAt(p.x, p.z), 1e-4f);
  EXPECT_LT(speedXZ(a.velocity()), 0.01f);
  EXPECT_LE(a.remainingDistance(), a.stoppingDistance + 0.01f);
}

TEST_F(NavMeshAgentTest, IsStoppedBrakesToAHaltAndClearingItResumesTheWalk) {
  const Terrain& terrain = ground();
  NavMeshAgent& a = agent(on(terrain, -12.0f, 0.0f));
  const Vec3 destination = on(terrain, 12.0f, 0.0f);
  a.setDestination(destination);
  simulate(1.5f);
  a.isStopped = true;
  simulate(1.0f);  // braking from 3.5 units/s at 8 units/s² takes under half a second
  const Vec3 halted = a.transform().position();
  simulate(1.0f);
  EXPECT_LT(glm::distance(a.transform().position(), halted), 1e-4f);
  EXPECT_LT(speedXZ(a.velocity()), 1e-3f);
  EXPECT_LT(halted.x, 0.0f) << "halted on the way";

  a.isStopped = false;
  simulate(10.0f);
  EXPECT_LE(glm::distance(a.transform().position(), destination), 0.05f);
}

TEST_F(NavMeshAgentTest, NothingMovesWhileGameTimeIsPaused) {
  const Terrain& terrain = ground();
  NavMeshAgent& a = agent(on(terrain, -12.0f, 0.0f));
  a.setDestination(on(terrain, 12.0f, 0.0f));
  simulate(1.0f);
  const Vec3 before = a.transform().position();
  Time::timeScale = 0.0f;
  simulate(1.0f);
  EXPECT_EQ(a.transform().position(), before);
  Time::timeScale = 1.0f;
  simulate(0.5f);
  EXPECT_GT(a.transform().position().x, before.x + 1.0f);
}

TEST_F(NavMeshAgentTest, DisabledAgentStaysPutAndOthersWalkThroughItsPlace) {
  const Terrain& terrain = ground();
  NavMeshAgent& parked = agent(on(terrain, 0.0f, 0.0f));
  parked.setEnabled(false);
  const Vec3 parkedAt = parked.transform().position();
  NavMeshAgent& walker = agent(on(terrain, -8.0f, 0.0f));
  const Vec3 destination = on(terrain, 8.0f, 0.0f);
  walker.setDestination(destination);

  float closest = 1e9f;
  for (int frame = 0; frame < 8 * 60; ++frame) {
    simulate(kFrameSeconds);
    closest = std::min(closest, distXZ(walker.transform().position(), parkedAt));
  }
  EXPECT_LT(closest, 0.3f) << "an enabled agent there would keep it a radius sum (1.0) away";
  EXPECT_EQ(parked.transform().position(), parkedAt);
  EXPECT_LE(glm::distance(walker.transform().position(), destination), 0.05f);
  EXPECT_FALSE(parked.isOnNavMesh());
}

// Units are copied from a template, disabled at once, moved while placed, enabled at battle start;
// code may also move an enabled agent. Either way it walks on from where its object is.
TEST_F(NavMeshAgentTest, AgentWalksOnFromWhereCodePutItsObject) {
  const Terrain& terrain = ground();
  GameObject& original = scene.createObject("Knight");
  NavMeshAgent& template_ = original.addComponent<NavMeshAgent>();
  template_.speed = 2.0f;
  template_.stoppingDistance = 1.5f;
  template_.setEnabled(false);

  GameObject& copy = scene.instantiate(original, on(terrain, -10.0f, -10.0f), Quat(1, 0, 0, 0));
  NavMeshAgent& a = *copy.getComponent<NavMeshAgent>();
  EXPECT_EQ(a.speed, 2.0f) << "fields copied through the registry";
  EXPECT_EQ(a.stoppingDistance, 1.5f);
  simulate(0.2f);
  copy.transform().setPosition({5.0f, 0.0f, 5.0f});  // placed while disabled, not on the ground
  a.setEnabled(true);
  simulate(kFrameSeconds);
  Vec3 p = copy.transform().position();
  EXPECT_LT(distXZ(p, {5.0f, 0.0f, 5.0f}), 0.05f);
  EXPECT_NEAR(p.y, terrain.heightAt(p.x, p.z), 1e-4f) << "stands on the ground once enabled";

  const Vec3 destination = on(terrain, 5.0f, 15.0f);
  a.setDestination(destination);
  simulate(1.0f);
  copy.transform().setPosition(on(terrain, -5.0f, 12.0f));  // teleported mid-walk
  simulate(kFrameSeconds);
  EXPECT_LT(distXZ(copy.transform().position(), {-5.0f, 0.0f, 12.0f}), 0.2f);
  simulate(10.0f);
  EXPECT_LE(glm::distance(copy.transform().position(), destination), 1.5f + 0.05f);
}

TEST_F(NavMeshAgentTest, DestinationSetEveryPhysicsStepTowardsAMovingTargetConverges) {
  const Terrain& terrain = ground();
  GameObject& target = scene.createObject("Target");
  CircleWalker& walker = target.addComponent<CircleWalker>();
  walker.ground = &terrain;
  NavMeshAgent& a = agent(on(terrain, -16.0f, -16.0f));
  a.stoppingDistance = 1.5f;
  a.gameObject().addComponent<Chaser>().target = &target.transform();

  simulate(12.0f);
  float farthest = 0.0f;
  for (int frame = 0; frame < 3 * 60; ++frame) {
    simulate(kFrameSeconds);
    farthest =
        std::max(farthest, glm::distance(a.transform().position(), target.transform().position()));
  }
  EXPECT_LT(farthest, a.stoppingDistance + 0.5f) << "keeps up with a target at 1.5 units/s";
}

TEST_F(NavMeshAgentTest, SpeedChangeTakesEffectOnTheWalk) {
  ground(0.0f);
  NavMeshAgent& a = agent({-18.0f, 0.0f, 0.0f});
  a.speed = 2.0f;
  a.setDestination({18.0f, 0.0f, 0.0f});
  simulate(1.0f);
  float x0 = a.transform().position().x;
  simulate(1.0f);
  EXPECT_NEAR(a.transform().position().x - x0, 2.0f, 0.05f);

  a.speed = 5.0f;  // as the troop level changes it
  simulate(1.0f);  // 0.4 s to speed up at 8 units/s²
  x0 = a.transform().position().x;
  simulate(1.0f);
  EXPECT_NEAR(a.transform().position().x - x0, 5.0f, 0.05f);
}

TEST_F(NavMeshAgentTest, BoxCollidersOfTheGroundAreWalkableTurnedWithTheirObject) {
  ground(0.0f);
  GameObject& platform = scene.createObject("Platform");
  platform.setTag(NavSystem::kGroundTag);
  platform.transform().setPosition({0.0f, 0.3f, 0.0f});
  platform.transform().setLocalEulerAngles({0.0f, 45.0f, 0.0f});
  platform.addComponent<BoxCollider>().setSize({8.0f, 0.6f, 8.0f});
  NavMeshAgent& a = agent({-12.0f, 0.0f, 0.0f});
  // On the turned box only: its corner reaches 5.66 along x, an unturned box's side 4.
  const Vec3 top{4.5f, 0.6f, 0.0f};
  a.setDestination(top);
  simulate(8.0f);
  EXPECT_LE(distXZ(a.transform().position(), top), 0.05f);
  EXPECT_NEAR(a.transform().position().y, 0.6f, 0.11f) << "on the box, not the terrain under it";
}

TEST_F(NavMeshAgentTest, WithoutGroundAgentsStayWhereTheyAreUntilGroundAppears) {
  LogCapture log;
  NavMeshAgent& a = agent({3.0f, 0.5f, 4.0f});
  NavMeshAgent& b = agent({-3.0f, 0.5f, 4.0f});
  a.setDestination({10.0f, 0.0f, 10.0f});
  b.setDestination({-10.0f, 0.0f, 10.0f});
  simulate(1.0f);
  EXPECT_EQ(a.transform().position(), Vec3(3.0f, 0.5f, 4.0f));
  EXPECT_EQ(b.transform().position(), Vec3(-3.0f, 0.5f, 4.0f));
  EXPECT_EQ(a.velocity(), Vec3(0.0f));
  EXPECT_FALSE(a.isOnNavMesh());
  int warnings = 0;
  for (const LogLine& line : log.lines()) {
    if (line.text.find("no walkable ground") != std::string::npos) ++warnings;
  }
  EXPECT_EQ(warnings, 1);

  const Terrain& terrain = ground();
  simulate(10.0f);
  EXPECT_LE(glm::distance(a.transform().position(), on(terrain, 10.0f, 10.0f)), 0.05f);
  EXPECT_LE(glm::distance(b.transform().position(), on(terrain, -10.0f, 10.0f)), 0.05f);
}

TEST_F(NavMeshAgentTest, AGroundlessSceneWarnsOnlyOnceOneOfItsAgentsIsSwitchedOn) {
  // As the menu's troop previews: an object with an agent that stays off, in a scene without
  // ground. Nothing there needs navigation, so nothing is logged until the agent switches on.
  LogCapture log;
  const auto warnings = [&log] {
    int count = 0;
    for (const LogLine& line : log.lines())
      count += line.text.find("no walkable ground") != std::string::npos ? 1 : 0;
    return count;
  };
  auto off = std::make_unique<NavMeshAgent>();
  off->setEnabled(false);
  auto& preview = static_cast<NavMeshAgent&>(scene.createObject("Preview").attach(std::move(off)));
  simulate(0.5f);
  EXPECT_EQ(warnings(), 0);
  preview.setEnabled(true);
  simulate(0.5f);
  EXPECT_EQ(warnings(), 1);
}

TEST_F(NavMeshAgentTest, BakesAreCachedByTheirGroundInMemoryAndOnDisk) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("ironfield-nav-cache-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  NavSystem::setCacheDirectory(dir.string());
  NavSystem::clearMemoryCache();

  ground(1.25f);
  agent({0.0f, 0.0f, 0.0f});
  const NavMesh* first = scene.system<NavSystem>().mesh();
  ASSERT_NE(first, nullptr);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".bin");
  const auto written = std::filesystem::last_write_time(files[0]);

  Scene same{"Same"};
  ground(1.25f, &same);
  agent({0.0f, 0.0f, 0.0f}, &same);
  EXPECT_EQ(same.system<NavSystem>().mesh(), first) << "same ground: the baked mesh is shared";

  NavSystem::clearMemoryCache();
  Scene reloaded{"Reloaded"};
  ground(1.25f, &reloaded);
  agent({0.0f, 0.0f, 0.0f}, &reloaded);
  const NavMesh* loaded = reloaded.system<NavSystem>().mesh();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->sourceHash(), first->sourceHash()) << "read back from the cache file";
  EXPECT_EQ(loaded->polygonCount(), first->polygonCount());
  EXPECT_EQ(std::filesystem::last_write_time(files[0]), written) << "loaded, not baked again";

  Scene other{"Other"};
  ground(0.5f, &other);
  agent({0.0f, 0.0f, 0.0f}, &other);
  ASSERT_NE(other.system<NavSystem>().mesh(), nullptr);
  EXPECT_NE(other.system<NavSystem>().mesh()->sourceHash(), first->sourceHash());

  NavSystem::setCacheDirectory("");
  std::filesystem::remove_all(dir);
}

}  // namespace

#include "platform/nav/NavCrowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/jobs/JobSystem.h"
#include "platform/nav/NavMeshBuilder.h"
#include "tests/platform/nav/NavScenes.h"

namespace platform {
namespace {

using navscenes::hillHeight;

constexpr float kStep = 1.0f / 60.0f;

/// Distance over the ground (x, z): what matters on flat ground, whose mesh may float a little.
float across(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

std::shared_ptr<const NavMesh> bakeOrDie(const NavGeometry& g) {
  NavMeshResult r = NavMeshBuilder::bake(g);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.mesh;
}

class NavCrowdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    flat_ = bakeOrDie(navscenes::flatGround(80.0f));
    hills_ = bakeOrDie(navscenes::hillyGround(80.0f));
    // A wall 16 long and 3 high across x = 0, from z = -8 to z = 8.
    NavGeometry walled = navscenes::flatGround(80.0f);
    walled.addBox({-0.5f, -0.5f, -8.0f}, {0.5f, 3.0f, 8.0f});
    walled_ = bakeOrDie(walled);
  }
  static void TearDownTestSuite() { flat_ = hills_ = walled_ = nullptr; }

  /// Runs the crowd for `seconds` at 60 Hz, calling `beforeStep(step)` before every update.
  static void simulate(NavCrowd& crowd, float seconds,
                       const std::function<void(int step)>& beforeStep = {}) {
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int s = 0; s < steps; ++s) {
      if (beforeStep) beforeStep(s);
      crowd.update(kStep);
    }
  }

  static glm::vec3 onHills(float x, float z) { return {x, hillHeight(x, z), z}; }

  static std::shared_ptr<const NavMesh> flat_, hills_, walled_;
};
std::shared_ptr<const NavMesh> NavCrowdTest::flat_, NavCrowdTest::hills_, NavCrowdTest::walled_;

TEST_F(NavCrowdTest, WalksToTheDestinationAndStopsWithinStoppingDistance) {
  struct Case {
    const char* name;
    bool hilly;
    glm::vec3 start, destination;
    float stoppingDistance;
  };
  const Case cases[] = {
      // name               hilly  start                 destination          stopping distance
      {"flat, to the point", false, {0, 0, -20}, {0, 0, 20}, 0.0f},
      {"flat, melee reach", false, {-15, 0, -15}, {12, 0, 10}, 1.5f},
      {"flat, long reach", false, {0, 0, 0}, {-25, 0, 5}, 4.0f},
      {"hills, melee reach", true, onHills(10, 10), onHills(65, 60), 1.5f},
      {"hills, to the point", true, onHills(70, 8), onHills(12, 70), 0.0f},
  };
  for (const Case& c : cases) {
    NavCrowd crowd(c.hilly ? hills_ : flat_);
    NavAgentParams params;
    params.stoppingDistance = c.stoppingDistance;
    const NavAgentHandle agent = crowd.addAgent(c.start, params);
    crowd.setDestination(agent, c.destination);
    // Distances count between points on the mesh, as between two units.
    const glm::vec3 goal = *crowd.mesh().nearestPoint(c.destination);
    // Straight-line travel at top speed plus time to speed up and brake.
    const float travel = glm::distance(c.start, c.destination) - c.stoppingDistance;
    const float allowed = travel / params.speed + 2.0f * params.speed / params.acceleration + 0.5f;
    float took = -1.0f;
    simulate(crowd, allowed, [&](int step) {
      if (took < 0.0f && glm::length(*crowd.velocity(agent)) < 1e-3f && step > 10) {
        took = static_cast<float>(step) * kStep;
      }
    });
    const glm::vec3 end = *crowd.position(agent);
    const float distance = glm::distance(end, goal);
    EXPECT_LE(distance, c.stoppingDistance + 0.05f) << c.name;
    EXPECT_GE(distance, c.stoppingDistance - 0.2f) << c.name << ": walked on past its reach";
    EXPECT_GT(took, 0.0f) << c.name << ": still moving after " << allowed << " s";
    ASSERT_TRUE(crowd.remainingDistance(agent)) << c.name;
    EXPECT_LE(*crowd.remainingDistance(agent), c.stoppingDistance + 1e-3f) << c.name;
    EXPECT_EQ(crowd.pathStatus(agent), NavPathStatus::Complete) << c.name;

    simulate(crowd, 2.0f);
    EXPECT_LT(glm::distance(*crowd.position(agent), end), 1e-3f)
        << c.name << ": crept after stopping";
  }
}

TEST_F(NavCrowdTest, StoppedAgentBrakesToAHaltAndResumesWhenReleased) {
  NavCrowd crowd(flat_);
  const NavAgentParams params;
  const NavAgentHandle agent = crowd.addAgent({-30, 0, 0}, params);
  crowd.setDestination(agent, {30, 0, 0});
  simulate(crowd, 3.0f);
  ASSERT_NEAR(glm::length(*crowd.velocity(agent)), params.speed, 0.05f);

  const glm::vec3 stoppedAt = *crowd.position(agent);
  crowd.setStopped(agent, true);
  EXPECT_TRUE(crowd.isStopped(agent));
  simulate(crowd, params.speed / params.acceleration + 0.2f);
  EXPECT_LT(glm::length(*crowd.velocity(agent)), 1e-3f);
  // It brakes at its acceleration: v² / 2a = 0.77 units, not an instant stop, not a long slide.
  const float braking = params.speed * params.speed / (2.0f * params.acceleration);
  const float slid = glm::distance(*crowd.position(agent), stoppedAt);
  EXPECT_GT(slid, 0.8f * braking);
  EXPECT_LT(slid, braking + 0.1f);

  const glm::vec3 halted = *crowd.position(agent);
  simulate(crowd, 2.0f);
  EXPECT_LT(glm::distance(*crowd.position(agent), halted), 1e-4f);
  EXPECT_EQ(crowd.destination(agent), glm::vec3(30, 0, 0)) << "stopping keeps the destination";

  crowd.setStopped(agent, false);
  simulate(crowd, 20.0f);
  EXPECT_LT(across(*crowd.position(agent), {30, 0, 0}), 0.05f);
}

TEST_F(NavCrowdTest, TwoAgentsWalkingIntoEachOtherPassAround) {
  for (float offset : {0.0f, 0.3f}) {  // exactly head-on, and slightly off
    NavCrowd crowd(flat_);
    const glm::vec3 a0{-10, 0, 0}, b0{10, 0, offset};
    const NavAgentHandle a = crowd.addAgent(a0);
    const NavAgentHandle b = crowd.addAgent(b0);
    crowd.setDestination(a, b0);
    crowd.setDestination(b, a0);
    float closest = 1e9f;
    simulate(crowd, 12.0f, [&](int) {
      closest = std::min(closest, glm::distance(*crowd.position(a), *crowd.position(b)));
    });
    EXPECT_LT(across(*crowd.position(a), b0), 0.1f) << offset;
    EXPECT_LT(across(*crowd.position(b), a0), 0.1f) << offset;
    EXPECT_GT(closest, 0.9f) << offset << ": footprints (radius 0.5) overlapped";
  }
}

TEST_F(NavCrowdTest, AgentsConvergingOnOnePointEndSpreadOut) {
  for (int fullQualityMaxAgents : {200, 0}) {  // full quality, and the steering of large crowds
    NavCrowdSettings settings;
    settings.fullQualityMaxAgents = fullQualityMaxAgents;
    NavCrowd crowd(flat_, settings);
    std::vector<NavAgentHandle> agents;
    for (int i = 0; i < 50; ++i) {
      const float angle = static_cast<float>(i) * 6.2831853f / 50.0f;
      agents.push_back(crowd.addAgent({15.0f * std::cos(angle), 0, 15.0f * std::sin(angle)}));
      crowd.setDestination(agents.back(), {0, 0, 0});
    }
    simulate(crowd, 15.0f);
    float closest = 1e9f, farthest = 0.0f;
    for (size_t i = 0; i < agents.size(); ++i) {
      const glm::vec3 p = *crowd.position(agents[i]);
      farthest = std::max(farthest, glm::length(p));
      for (size_t j = i + 1; j < agents.size(); ++j) {
        closest = std::min(closest, glm::distance(p, *crowd.position(agents[j])));
      }
    }
    // Radius 0.5: touching footprints are 1 apart; 50 of them packed tight fill a disc of radius
    // about 4, and they jostle for the middle.
    EXPECT_GT(closest, 0.8f) << fullQualityMaxAgents;
    EXPECT_LT(farthest, 8.0f) << fullQualityMaxAgents << ": did not gather";
  }
}

TEST_F(NavCrowdTest, ChaserThatReAimsEveryFifthOfASecondCatchesUp) {
  // The quarry circles on the hills at 2 units/s; the chaser (3.5 units/s, reach 1.5) re-aims
  // every 0.2 s like a unit looking for its target.
  NavCrowd crowd(hills_);
  NavAgentParams params;
  params.stoppingDistance = 1.5f;
  const NavAgentHandle chaser = crowd.addAgent(onHills(10, 10), params);
  auto quarry = [](int step) {
    const float angle = static_cast<float>(step) * kStep * 2.0f / 20.0f;
    return onHills(40.0f + 20.0f * std::cos(angle), 40.0f + 20.0f * std::sin(angle));
  };
  // Pure pursuit from 42 units away closes in within about 20 s.
  float closest = 1e9f;
  simulate(crowd, 30.0f, [&](int step) {
    if (step % 12 == 0) crowd.setDestination(chaser, quarry(step));
    if (step > 60 * 25) {
      closest = std::min(closest, glm::distance(*crowd.position(chaser), quarry(step)));
    }
  });
  // Within reach, plus the 0.4 units the quarry runs between two re-aims, plus braking slack.
  EXPECT_LT(closest, params.stoppingDistance + 0.6f);
}

TEST_F(NavCrowdTest, CrowdReAimingTogetherAroundAWallIsNeverLeftWaiting) {
  // 150 agents west of a wall walk to places east of it that sway north and south; all re-aim in
  // the same step every 0.2 s, and those behind the wall need a path search each time. The search
  // budget is tight, so searches queue up.
  NavCrowdSettings settings;
  settings.fullQualityMaxAgents = 0;  // the steering of large crowds
  settings.pathSearchNodesPerUpdate = 64;
  NavCrowd crowd(walled_, settings);
  std::vector<NavAgentHandle> agents;
  std::vector<glm::vec3> places;
  for (int i = 0; i < 150; ++i) {
    const int row = i / 30, column = i % 30;
    const float z = -29.0f + 2.0f * static_cast<float>(column);
    agents.push_back(crowd.addAgent({-3.0f - 2.0f * static_cast<float>(row), 0, z}));
    // The front row goes farthest, so nobody has to squeeze through those already there.
    places.push_back({15.0f - 3.0f * static_cast<float>(row), 0, z * 1.25f});
  }
  auto placeAt = [&](size_t i, int step) {
    return places[i] + glm::vec3(0, 0, std::sin(static_cast<float>(step) * kStep * 0.5f));
  };
  std::vector<int> waited(agents.size(), 0);
  int longestWait = 0;
  const int steps = 60 * 25;
  simulate(crowd, steps * kStep, [&](int step) {
    if (step % 12 == 0) {
      for (size_t i = 0; i < agents.size(); ++i)
        crowd.setDestination(agents[i], placeAt(i, step));
    }
    for (size_t i = 0; i < agents.size(); ++i) {
      waited[i] = crowd.pathStatus(agents[i]) == NavPathStatus::Pending ? waited[i] + 1 : 0;
      longestWait = std::max(longestWait, waited[i]);
    }
  });
  EXPECT_LT(longestWait, 12) << "a path search took longer than one re-aim period (updates)";
  for (size_t i = 0; i < agents.size(); ++i) {
    // The place moves at most 0.5 units/s: a chaser trails it by the 0.1 it moves per re-aim.
    EXPECT_LT(across(*crowd.position(agents[i]), placeAt(i, steps)), 0.3f) << "agent " << i;
  }
}

TEST_F(NavCrowdTest, FindsAPathAroundAWall) {
  NavCrowd crowd(walled_);
  const NavAgentHandle agent = crowd.addAgent({-5, 0, 0});
  crowd.setDestination(agent, {5, 0, 0});
  simulate(crowd, 12.0f);
  EXPECT_LT(across(*crowd.position(agent), {5, 0, 0}), 0.05f);
  EXPECT_EQ(crowd.pathStatus(agent), NavPathStatus::Complete);
}

TEST_F(NavCrowdTest, RemovedAgentHandleResolvesToNothing) {
  NavCrowd crowd(flat_);
  const NavAgentHandle gone = crowd.addAgent({1, 0, 1});
  crowd.setDestination(gone, {5, 0, 5});
  crowd.removeAgent(gone);
  EXPECT_FALSE(crowd.isValid(gone));
  EXPECT_FALSE(crowd.position(gone));
  EXPECT_FALSE(crowd.velocity(gone));
  EXPECT_FALSE(crowd.params(gone));
  EXPECT_FALSE(crowd.destination(gone));
  EXPECT_EQ(crowd.agentCount(), 0);

  const NavAgentHandle reused = crowd.addAgent({2, 0, 2});
  const glm::vec3 placed = *crowd.position(reused);
  EXPECT_LT(across(placed, {2, 0, 2}), 1e-4f);
  EXPECT_EQ(reused.index, gone.index) << "the slot is reused";
  EXPECT_NE(reused.generation, gone.generation);
  EXPECT_FALSE(crowd.isValid(gone));
  crowd.setDestination(gone, {-9, 0, -9});  // a stale handle changes nothing
  crowd.removeAgent(gone);
  EXPECT_TRUE(crowd.isValid(reused));
  EXPECT_FALSE(crowd.destination(reused));
  EXPECT_FALSE(crowd.isValid(NavAgentHandle{}));
  simulate(crowd, 1.0f);
  EXPECT_EQ(*crowd.position(reused), placed);
}

TEST_F(NavCrowdTest, DisabledAgentNeitherMovesNorBlocks) {
  NavCrowd crowd(flat_);
  const NavAgentHandle walker = crowd.addAgent({-10, 0, 0});
  const NavAgentHandle idle = crowd.addAgent({0, 0, 0});
  const glm::vec3 placed = *crowd.position(idle);
  crowd.setDestination(idle, {0, 0, 10});
  crowd.setEnabled(idle, false);
  crowd.setDestination(walker, {10, 0, 0});
  float closest = 1e9f;
  simulate(crowd, 8.0f, [&](int) {
    closest = std::min(closest, glm::distance(*crowd.position(walker), *crowd.position(idle)));
  });
  EXPECT_EQ(*crowd.position(idle), placed);
  EXPECT_LT(closest, 0.1f) << "the walker went around a disabled agent";
  EXPECT_LT(across(*crowd.position(walker), {10, 0, 0}), 0.05f);

  crowd.setEnabled(idle, true);
  simulate(crowd, 5.0f);
  EXPECT_LT(across(*crowd.position(idle), {0, 0, 10}), 0.05f);
}

TEST_F(NavCrowdTest, LongFramesAreClampedToAShortStep) {
  NavCrowdSettings settings;
  settings.maxStepSeconds = 0.1f;
  NavCrowd crowd(flat_, settings);
  NavAgentParams params;
  params.acceleration = 100.0f;  // reaches top speed within the step
  const NavAgentHandle agent = crowd.addAgent({0, 0, 0}, params);
  crowd.setDestination(agent, {30, 0, 0});
  crowd.update(5.0f);
  EXPECT_LE(crowd.position(agent)->x, params.speed * 0.1f + 1e-4f);
  EXPECT_GT(crowd.position(agent)->x, 0.0f);
}

TEST_F(NavCrowdTest, AgentOffTheMeshWaitsUntilWarpedOnto) {
  NavCrowd crowd(flat_);
  const NavAgentHandle agent = crowd.addAgent({0, 50, 0});
  EXPECT_FALSE(crowd.isOnMesh(agent));
  crowd.setDestination(agent, {5, 0, 0});
  simulate(crowd, 1.0f);
  EXPECT_EQ(*crowd.position(agent), glm::vec3(0, 50, 0));

  EXPECT_TRUE(crowd.warp(agent, {-5, 0.5f, 0}));
  EXPECT_TRUE(crowd.isOnMesh(agent));
  EXPECT_NEAR(crowd.position(agent)->y, 0.0f, 0.1f) << "snapped onto the ground";
  simulate(crowd, 5.0f);
  EXPECT_LT(across(*crowd.position(agent), {5, 0, 0}), 0.05f);
}

uint64_t stateHash(const navscenes::Battle& b) {
  uint64_t h = 1469598103934665603ull;
  for (NavAgentHandle s : b.soldiers) {
    const glm::vec3 p = *b.crowd->position(s), v = *b.crowd->velocity(s);
    const float values[] = {p.x, p.y, p.z, v.x, v.z};
    unsigned char bytes[sizeof values];
    std::memcpy(bytes, values, sizeof values);
    for (unsigned char c : bytes)
      h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

TEST_F(NavCrowdTest, SameBattleGivesTheSameStateBitForBit) {
  for (int perSide : {40, 160}) {  // full quality, and large-crowd steering
    auto run = [&] {
      navscenes::Battle b = navscenes::Battle::make(hills_, perSide, 80.0f);
      for (int s = 0; s < 60 * 8; ++s)
        b.step(kStep);
      return stateHash(b);
    };
    const uint64_t first = run();
    EXPECT_EQ(first, run()) << perSide;
  }
}

// The per-agent work spread over worker threads gives the crowd of one thread, bit for bit: each
// agent's result is its own, whichever thread works it out and in whichever order.
TEST_F(NavCrowdTest, SameBattleOnAnyNumberOfThreads) {
  for (int perSide : {90, 160}) {  // full quality, and large-crowd steering; both over one chunk
    auto run = [&](JobSystem* jobs) {
      NavCrowdSettings settings;
      settings.jobs = jobs;
      navscenes::Battle b = navscenes::Battle::make(hills_, perSide, 80.0f, settings);
      for (int s = 0; s < 60 * 4; ++s)
        b.step(kStep);
      return stateHash(b);
    };
    const uint64_t inline_ = run(nullptr);
    for (int workers : {0, 1, 3}) {
      JobSystem jobs(workers);
      EXPECT_EQ(run(&jobs), inline_) << perSide << " a side, " << workers << " workers";
    }
  }
}

}  // namespace
}  // namespace platform

#include "platform/nav/NavCorridor.h"

#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/nav/NavMeshBuilder.h"
#include "tests/platform/nav/NavScenes.h"

namespace platform {
namespace {

using navscenes::hillHeight;

struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

class NavCorridorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Hills with two rows of pillars either side of z = 40: the ground between them is cut into
    // many small polygons, so short walks cross polygon edges.
    NavGeometry g = navscenes::hillyGround(80.0f);
    for (float x = 10.0f; x <= 70.0f; x += 3.0f) {
      for (float z : {37.0f, 43.0f})
        g.addBox({x - 0.5f, -5.0f, z - 0.5f}, {x + 0.5f, 8.0f, z + 0.5f});
    }
    NavMeshResult r = NavMeshBuilder::bake(g);
    ASSERT_TRUE(r.ok()) << r.error;
    hills_ = r.mesh;
  }
  static void TearDownTestSuite() { hills_ = nullptr; }

  void SetUp() override {
    query_.reset(dtAllocNavMeshQuery());
    ASSERT_TRUE(dtStatusSucceed(query_->init(hills_->detour(), 2048)));
  }

  dtPolyRef polyAt(const glm::vec3& p, glm::vec3& snapped) const {
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    dtPolyRef ref = 0;
    query_->findNearestPoly(&p.x, extents, &filter_, &ref, &snapped.x);
    return ref;
  }

  /// A corridor from (x0, z0) to (x1, z1) over the hills, planned by a path search.
  NavCorridor planned(float x0, float z0, float x1, float z1) const {
    glm::vec3 start(0.0f), end(0.0f);
    const dtPolyRef from = polyAt({x0, hillHeight(x0, z0), z0}, start);
    const dtPolyRef to = polyAt({x1, hillHeight(x1, z1), z1}, end);
    std::vector<dtPolyRef> path(256);
    int count = 0;
    query_->findPath(from, to, &start.x, &end.x, &filter_, path.data(), &count, 256);
    NavCorridor corridor;
    corridor.reset(from, start);
    corridor.setPath(end, path.data(), count);
    return corridor;
  }

  static std::shared_ptr<const NavMesh> hills_;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  dtQueryFilter filter_;
};
std::shared_ptr<const NavMesh> NavCorridorTest::hills_;

// Walks the agent in steps of (dx, dz) and checks every move against Detour's own surface move
// from the same place: same point over the ground, the corridor starting on the polygon the move
// ended on, and the far end of the corridor kept, whether the agent walks along its path, steps
// back onto polygons behind its start or stays on its polygon.
TEST_F(NavCorridorTest, MovesLikeTheSurfaceMoveAndKeepsItsFarEnd) {
  struct Walk {
    float dx, dz;
    int steps;
  };
  const Walk walks[] = {
      // dx, dz (world units per step), steps
      {0.01f, 0.0f, 40},    // small steps, mostly on one polygon
      {-0.4f, 0.0f, 40},    // backwards: the corridor grows at its start
      {0.5f, 0.02f, 60},    // forwards along the path: it shrinks
      {0.0f, -0.1f, 20},    // sideways
      {-0.25f, 0.03f, 60},  // back again, a little diagonally
  };
  NavCorridor corridor = planned(30.0f, 40.0f, 60.0f, 40.0f);
  ASSERT_GE(corridor.pathCount(), 3);
  const dtPolyRef farEnd = corridor.lastPoly();
  int grew = 0;
  for (const Walk& walk : walks) {
    for (int s = 0; s < walk.steps; ++s) {
      const glm::vec3 from = corridor.position();
      const dtPolyRef fromPoly = corridor.firstPoly();
      const int countBefore = corridor.pathCount();
      const glm::vec3 to = from + glm::vec3(walk.dx, 0.0f, walk.dz);
      glm::vec3 expected(0.0f);
      dtPolyRef visited[16];
      int visitedCount = 0;
      ASSERT_TRUE(dtStatusSucceed(query_->moveAlongSurface(
          fromPoly, &from.x, &to.x, &filter_, &expected.x, visited, &visitedCount, 16)));
      ASSERT_TRUE(corridor.movePosition(to, *query_, filter_));

      EXPECT_EQ(corridor.position().x, expected.x) << walk.dx << " " << walk.dz << " step " << s;
      EXPECT_EQ(corridor.position().z, expected.z) << walk.dx << " " << walk.dz << " step " << s;
      EXPECT_EQ(corridor.firstPoly(), visited[visitedCount - 1]);
      EXPECT_EQ(corridor.lastPoly(), farEnd);
      for (int k = 0; k < corridor.pathCount(); ++k)
        ASSERT_TRUE(hills_->detour()->isValidPolyRef(corridor.path()[k])) << k;
      if (corridor.pathCount() > countBefore) ++grew;
    }
  }
  EXPECT_GT(grew, 0) << "no step went back onto polygons behind the corridor";
}

// The target end moves too, the path growing past the inline room when it must.
TEST_F(NavCorridorTest, MovingTheTargetOnExtendsThePath) {
  NavCorridor corridor = planned(40.0f, 40.0f, 42.0f, 40.0f);
  glm::vec3 target = corridor.target();
  const dtPolyRef start = corridor.firstPoly();
  for (int s = 0; s < 60; ++s) {
    target.x += 0.5f;
    ASSERT_TRUE(corridor.moveTarget(target, *query_, filter_));
  }
  glm::vec3 snapped(0.0f);
  EXPECT_EQ(corridor.lastPoly(), polyAt(corridor.target(), snapped));
  EXPECT_EQ(corridor.firstPoly(), start);
  EXPECT_GT(corridor.pathCount(), 8);
  EXPECT_NEAR(corridor.target().x, 72.0f, 0.5f);
  for (int k = 0; k < corridor.pathCount(); ++k)
    EXPECT_TRUE(hills_->detour()->isValidPolyRef(corridor.path()[k])) << k;
}

}  // namespace
}  // namespace platform

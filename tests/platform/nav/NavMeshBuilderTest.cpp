/*
 * Bakes small generated grounds into navigation meshes and compares nearest-point answers with
 * heights and edges known in advance. It also checks the messages for refused input, the hash of
 * geometry and settings, and the cache file that is accepted only under its own hash. The tests
 * that query a mesh assert ok() first, because a failed bake or load is reported through the error
 * text. hillHeight both shapes the hilly ground and gives the expected height.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/nav/NavScenes.h"

namespace platform {
namespace {

using navscenes::flatGround;
using navscenes::hillHeight;
using navscenes::hillyGround;

// The process id keeps test processes running at the same time off each other's files; within one
// process the names passed in must differ. Callers remove the files themselves.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("ironfield_nav_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Binary mode keeps every byte as stored. A file that can't be opened reads as an empty string, so
// two missing files would compare equal: check that both saves succeeded first.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NavMeshBuilder, FlatGroundIsWalkableUpToAgentRadiusFromTheEdge) {
  NavMeshResult r = NavMeshBuilder::bake(flatGround(40.0f));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_GT(r.mesh->polygonCount(), 0);
  // 40 units wide with 25.6-unit tiles: 2 × 2 tiles.
  EXPECT_EQ(r.mesh->tileCount(), 4);

  auto centre = r.mesh->nearestPoint({3.0f, 1.0f, -7.0f});
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 3.0f, 1e-3f);
  EXPECT_NEAR(centre->y, 0.0f, 0.1f);
  EXPECT_NEAR(centre->z, -7.0f, 1e-3f);

  // The mesh keeps the agent radius (0.5) away from the drop at the edge (x = 20).
  auto edge = r.mesh->nearestPoint({19.9f, 0.0f, 0.0f});
  ASSERT_TRUE(edge);
  // The border is expected near 20 − 0.5 = 19.5; the bounds allow 0.1 outwards and 0.5 inwards.
  EXPECT_LT(edge->x, 19.6f);
  EXPECT_GT(edge->x, 19.0f);

  // The search has a limited reach, so a point 30 units up finds nothing instead of snapping down
  // to the ground.
  EXPECT_FALSE(r.mesh->nearestPoint({0.0f, 30.0f, 0.0f})) << "far above the ground";
}

TEST(NavMeshBuilder, HillyGroundFollowsTheSurface) {
  NavMeshResult r = NavMeshBuilder::bake(hillyGround(80.0f));
  ASSERT_TRUE(r.ok()) << r.error;
  // x runs from 5 to 77 and z from 5 to 71, so the samples stay at least 3 units inside the edge,
  // clear of the strip lost to the agent radius.
  for (float x = 5.0f; x < 80.0f; x += 9.0f) {
    for (float z = 5.0f; z < 80.0f; z += 11.0f) {
      auto p = r.mesh->nearestPoint({x, hillHeight(x, z) + 1.0f, z});
      ASSERT_TRUE(p) << x << ", " << z;
      EXPECT_NEAR(p->y, hillHeight(x, z), 0.2f) << x << ", " << z;
    }
  }
}

TEST(NavMeshBuilder, ObstacleIsCutOutOfTheMesh) {
  NavGeometry g = flatGround(40.0f);
  // The box starts 0.5 below the ground, leaving no gap under it.
  g.addBox({-2.0f, -0.5f, -2.0f}, {2.0f, 3.0f, 2.0f});
  NavMeshResult r = NavMeshBuilder::bake(g);
  ASSERT_TRUE(r.ok()) << r.error;
  // The box top (3 above the ground) is out of climbing reach, so a point beside the box snaps to
  // the ground, at least the agent radius from the wall.
  auto p = r.mesh->nearestPoint({2.2f, 0.0f, 0.0f});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 0.0f, 0.1f);
  // Wall at 2 plus radius 0.5 gives 2.5, less 0.05 of tolerance.
  EXPECT_GE(p->x, 2.45f);
}

TEST(NavMeshBuilder, RefusesBadInputWithAMessage) {
  struct Case {
    const char* name;
    NavGeometry geometry;
    NavBakeSettings settings;
    const char* mentions;
  };
  NavGeometry outOfRange = flatGround(10.0f);
  outOfRange.indices[4] = 100000;
  NavGeometry notFinite = flatGround(10.0f);
  notFinite.vertices[2].y = std::nanf("");
  NavGeometry ragged = flatGround(10.0f);
  // The last triangle is left with two indices.
  ragged.indices.pop_back();
  NavGeometry wall;  // vertical only: nothing to stand on
  // All three corners have x = 0. The input is well formed, so the bake fails only because no
  // surface is left to walk on.
  wall.addTriangle({0, 0, 0}, {0, 5, 0}, {0, 0, 5});
  NavBakeSettings zeroCell;
  zeroCell.cellSize = 0.0f;
  NavBakeSettings steepOnly;
  steepOnly.agentMaxSlopeDegrees = 95.0f;
  const Case cases[] = {
      // name              geometry        settings   the message names
      {"empty", NavGeometry{}, {}, "no triangles"},
      {"index out of range", outOfRange, {}, "index 4"},
      {"not finite", notFinite, {}, "vertex 2"},
      {"ragged indices", ragged, {}, "multiple of 3"},
      {"nothing walkable", wall, {}, "nothing is walkable"},
      {"zero cell size", flatGround(10.0f), zeroCell, "cellSize"},
      {"slope out of range", flatGround(10.0f), steepOnly, "agentMaxSlopeDegrees"},
  };
  for (const Case& c : cases) {
    NavMeshResult r = NavMeshBuilder::bake(c.geometry, c.settings);
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(NavMeshBuilder, HashNamesGeometryAndSettingsButNotThreads) {
  const NavGeometry g = hillyGround(30.0f);
  const NavBakeSettings s;
  const uint64_t h = NavMeshBuilder::hash(g, s);
  EXPECT_EQ(h, NavMeshBuilder::hash(hillyGround(30.0f), NavBakeSettings{}));

  NavGeometry moved = g;
  moved.vertices[17].y += 0.001f;
  EXPECT_NE(h, NavMeshBuilder::hash(moved, s));
  NavGeometry rewired = g;
  // The same vertices in another order: swapping two corners reverses the triangle's winding, so
  // the hash must depend on order.
  std::swap(rewired.indices[0], rewired.indices[1]);
  EXPECT_NE(h, NavMeshBuilder::hash(rewired, s));
  NavBakeSettings wider = s;
  wider.agentRadius = 0.6f;
  EXPECT_NE(h, NavMeshBuilder::hash(g, wider));
  NavBakeSettings threaded = s;
  // The thread count doesn't change the baked result, so a cache stays valid when only that
  // differs.
  threaded.threads = 3;
  EXPECT_EQ(h, NavMeshBuilder::hash(g, threaded));
}

TEST(NavMeshBuilder, SameBakeOnOneThreadAndOnMany) {
  const NavGeometry g = hillyGround(60.0f);
  NavBakeSettings one, many;
  one.threads = 1;
  many.threads = 4;
  NavMeshResult a = NavMeshBuilder::bake(g, one);
  NavMeshResult b = NavMeshBuilder::bake(g, many);
  ASSERT_TRUE(a.ok() && b.ok());
  const std::string pa = tempPath("one.navmesh"), pb = tempPath("many.navmesh");
  ASSERT_EQ(a.mesh->save(pa), "");
  ASSERT_EQ(b.mesh->save(pb), "");
  // Comparing whole files also catches tiles or polygons stored in a different order, which equal
  // counts would miss.
  EXPECT_EQ(readFile(pa), readFile(pb));
  std::filesystem::remove(pa);
  std::filesystem::remove(pb);
}

TEST(NavMeshBuilder, CacheFileRoundTripsAndRefusesOtherInput) {
  const NavGeometry g = hillyGround(40.0f);
  const NavBakeSettings s;
  const std::string path = tempPath("cache.navmesh");
  // A file left by an earlier run could be loaded instead of baked, and the exists check below
  // would then prove nothing.
  std::filesystem::remove(path);

  NavMeshResult baked = NavMeshBuilder::bakeCached(g, s, path);
  ASSERT_TRUE(baked.ok()) << baked.error;
  ASSERT_TRUE(std::filesystem::exists(path));

  // Loaded directly, because bakeCached could cover up an unreadable file by baking again.
  NavMeshResult loaded = NavMesh::load(path, NavMeshBuilder::hash(g, s));
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.mesh->sourceHash(), baked.mesh->sourceHash());
  EXPECT_EQ(loaded.mesh->polygonCount(), baked.mesh->polygonCount());
  auto p = loaded.mesh->nearestPoint({20.0f, hillHeight(20.0f, 20.0f), 20.0f});
  auto q = baked.mesh->nearestPoint({20.0f, hillHeight(20.0f, 20.0f), 20.0f});
  ASSERT_TRUE(p && q);
  EXPECT_EQ(*p, *q);

  NavMeshResult stale = NavMesh::load(path, NavMeshBuilder::hash(g, s) + 1);
  EXPECT_FALSE(stale.ok());
  EXPECT_NE(stale.error.find("bake again"), std::string::npos) << stale.error;

  // bakeCached with other settings bakes anew and replaces the cache.
  NavBakeSettings wider = s;
  wider.agentRadius = 0.7f;
  NavMeshResult rebaked = NavMeshBuilder::bakeCached(g, wider, path);
  ASSERT_TRUE(rebaked.ok());
  EXPECT_EQ(rebaked.mesh->sourceHash(), NavMeshBuilder::hash(g, wider));
  // Loading under the new hash shows that the file itself was replaced, not just the returned
  // mesh.
  EXPECT_TRUE(NavMesh::load(path, NavMeshBuilder::hash(g, wider)).ok());

  // The temporary stream closes at the end of this statement, so the text is written out before
  // the load.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a navmesh";
  NavMeshResult garbage = NavMesh::load(path, 0);
  EXPECT_FALSE(garbage.ok());
  EXPECT_NE(garbage.error.find("not a navmesh cache"), std::string::npos) << garbage.error;
  std::filesystem::remove(path);

  NavMeshResult missing = NavMesh::load(path, 0);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find(path), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace platform

// The crowd's contact grid on its own: pairs that begin once, swept spheres that meet bodies in
// path order, rays that meet the first surface, and ids that go stale. Expected values come from
// the geometry of capsules (a segment and a radius).

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/physics/ContactGrid.h"

namespace platform {
namespace {

const glm::quat kUpright{1.0f, 0.0f, 0.0f, 0.0f};

// A standing unit: capsule 1.8 tall, radius 0.4, feet at the position.
GridBodyDef unitDef(uint32_t layer = 0, bool passive = false) {
  GridBodyDef def;
  def.center = {0.0f, 0.9f, 0.0f};
  def.halfLength = 0.5f;
  def.radius = 0.4f;
  def.layer = layer;
  def.passive = passive;
  return def;
}

ContactGrid::LayerMasks allMeet() {
  ContactGrid::LayerMasks masks;
  masks.fill(~0u);
  return masks;
}

TEST(ContactGridTest, APairBeginsWhenTheShapesMeetAndOnlyOnceWhileTheyTouch) {
  ContactGrid grid;
  const BodyId a = grid.add(unitDef(), {0.0f, 0.0f, 0.0f}, kUpright);
  const BodyId b = grid.add(unitDef(), {2.0f, 0.0f, 0.0f}, kUpright);
  const ContactGrid::LayerMasks masks = allMeet();
  EXPECT_TRUE(grid.collide(masks).empty());

  // Each row moves b to x and says whether a contact begins in that call.
  struct Row {
    float x;
    bool begins;
  };
  const Row rows[] = {
      {0.81f, false},   // 0.01 apart: not yet
      {0.79f, true},    // overlapping by 0.01
      {0.805f, false},  // 0.005 apart: still touching
      {0.75f, false},   // deeper: still the same contact
      {0.815f, false},  // 0.015 apart: ended
      {0.7f, true},     // meets again
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    grid.setPose(b, {row.x, 0.0f, 0.0f}, kUpright);
    const std::vector<GridContact>& begins = grid.collide(masks);
    ASSERT_EQ(begins.size(), row.begins ? 1u : 0u);
    if (!row.begins) continue;
    EXPECT_EQ(begins[0].bodyA, a);
    EXPECT_EQ(begins[0].bodyB, b);
    // On b's surface, facing a.
    EXPECT_NEAR(glm::length(begins[0].normal - glm::vec3(-1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(begins[0].point.x, row.x - 0.4f, 1e-5f);
  }
}

TEST(ContactGridTest, LayersThatDoNotMeetAndTwoPassiveBodiesMakeNoPairs) {
  struct Case {
    const char* name;
    uint32_t layerB;
    bool passiveA, passiveB;
    bool apart;  // layers 0 and 1 do not meet
    size_t begins;
  };
  // name                  layer b  passive a, b   layers apart  begins
  const Case cases[] = {
      {"same layer", 0, false, false, false, 1},  {"layers that meet", 1, false, false, false, 1},
      {"layers apart", 1, false, false, true, 0}, {"one passive", 0, true, false, false, 1},
      {"both passive", 0, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactGrid grid;
    grid.add(unitDef(0, c.passiveA), {0.0f, 0.0f, 0.0f}, kUpright);
    grid.add(unitDef(c.layerB, c.passiveB), {0.5f, 0.0f, 0.3f}, kUpright);
    ContactGrid::LayerMasks masks = allMeet();
    if (c.apart) {
      masks[0] &= ~(1u << 1);
      masks[1] &= ~1u;
    }
    EXPECT_EQ(grid.collide(masks).size(), c.begins);
  }
}

TEST(ContactGridTest, EveryOverlappingPairOfACrowdBeginsOnceWhateverCellsItSpans) {
  // Units 0.7 apart on a line across many cells (cell 2 units): each neighbour pair overlaps,
  // the next-but-one pair does not; some pairs span two cells, which must not report them twice.
  ContactGrid grid(2.0f);
  constexpr int kCount = 40;
  for (int i = 0; i < kCount; ++i)
    grid.add(unitDef(), {-13.0f + 0.7f * float(i), 0.0f, 0.9f}, kUpright);
  const std::vector<GridContact> begins = grid.collide(allMeet());
  ASSERT_EQ(begins.size(), size_t(kCount - 1));
  for (size_t i = 0; i < begins.size(); ++i) {
    EXPECT_EQ(begins[i].bodyA.index, uint32_t(i));
    EXPECT_EQ(begins[i].bodyB.index, uint32_t(i + 1));
  }
  EXPECT_TRUE(grid.collide(allMeet()).empty());
}

TEST(ContactGridTest, ASweptSphereMeetsEveryBodyOnItsPathInOrderAndBeginsOncePerTouch) {
  ContactGrid grid;
  const BodyId near = grid.add(unitDef(), {0.0f, 0.0f, 3.0f}, kUpright);
  const BodyId far = grid.add(unitDef(), {0.0f, 0.0f, 6.0f}, kUpright);
  grid.add(unitDef(), {5.0f, 0.0f, 4.0f}, kUpright);   // off the path
  grid.add(unitDef(2), {0.0f, 0.0f, 4.5f}, kUpright);  // on a layer the sweep does not see
  std::vector<GridHit> hits;
  // A sphere of 0.05 at chest height from z = 0 to z = 10, on layers without layer 2.
  grid.sweep(7, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 10.0f}, 0.05f, ~(1u << 2), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].body, near);
  EXPECT_EQ(hits[1].body, far);
  // The sphere's centre reaches 0.45 before each axis: fraction (z − 0.45) / 10.
  EXPECT_NEAR(hits[0].fraction, 0.255f, 1e-5f);
  EXPECT_NEAR(hits[1].fraction, 0.555f, 1e-5f);
  EXPECT_NEAR(hits[0].point.z, 2.6f, 1e-5f);
  EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-5f);
  EXPECT_TRUE(hits[0].begins && hits[1].begins);
  grid.endSweeps();

  // Resting inside the far unit next step: it still touches (fraction 0), no new begin; the near
  // one is left behind. Another sweeper touching the same body begins on its own.
  grid.sweep(7, {0.0f, 1.0f, 6.1f}, {0.0f, 1.0f, 6.1f}, 0.05f, ~0u, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].body, far);
  EXPECT_EQ(hits[0].fraction, 0.0f);
  EXPECT_FALSE(hits[0].begins);
  grid.sweep(8, {0.0f, 1.0f, 6.1f}, {0.0f, 1.0f, 6.1f}, 0.05f, ~0u, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(hits[0].begins);
  grid.endSweeps();
  grid.sweep(7, {0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 2.5f}, 0.05f, ~0u, hits);
  EXPECT_TRUE(hits.empty());
}

TEST(ContactGridTest, RaysMeetTheFirstSurfaceAndSkipTheBodyTheyStartIn) {
  ContactGrid grid;
  const BodyId standing = grid.add(unitDef(), {3.0f, 0.0f, 2.0f}, kUpright);
  const BodyId behind = grid.add(unitDef(), {3.0f, 0.0f, 30.0f}, kUpright);
  // A giant lying along x (rotated 90° about z), spanning far more cells than a unit.
  GridBodyDef lying = unitDef();
  lying.center = {0.0f, 0.0f, 0.0f};
  lying.halfLength = 80.0f;
  const BodyId giant = grid.add(lying, {0.0f, 0.5f, -20.0f},
                                glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));

  struct Case {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    BodyId expected;  // null: nothing
    float distance;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // name                   origin                direction        max    expected   distance
  const Case cases[] = {
      {"down onto its head", {3.0f, 100.0f, 2.0f}, {0, -1, 0}, inf, standing, 98.2f},
      {"down, too short", {3.0f, 100.0f, 2.0f}, {0, -1, 0}, 98.0f, {}, 0.0f},
      {"across many cells", {3.0f, 1.0f, -9.0f}, {0, 0, 1}, inf, standing, 10.6f},
      {"from inside the first", {3.0f, 1.0f, 2.0f}, {0, 0, 1}, inf, behind, 27.6f},
      {"slanted onto the giant",
       {-40.0f, 10.5f, -30.0f},
       {0, -1, 1},
       inf,
       giant,
       10.0f * std::sqrt(2.0f) - 0.4f},
      {"past everything", {50.0f, 1.0f, 50.0f}, {1, 0, 0}, inf, {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<GridHit> hit = grid.raycast(c.origin, c.direction, c.maxDistance, ~0u);
    if (c.expected.isNull()) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->body, c.expected);
    EXPECT_NEAR(hit->fraction, c.distance, 1e-3f);
  }
  // A mask without the layer sees through.
  EXPECT_FALSE(grid.raycast({3.0f, 100.0f, 2.0f}, {0, -1, 0}, inf, ~1u).has_value());
}

TEST(ContactGridTest, ARemovedBodyIsStaleAndItsSlotComesBackUnderANewId) {
  ContactGrid grid;
  const BodyId a = grid.add(unitDef(), {0.0f, 0.0f, 0.0f}, kUpright);
  const BodyId b = grid.add(unitDef(), {0.5f, 0.0f, 0.0f}, kUpright);
  ASSERT_EQ(grid.collide(allMeet()).size(), 1u);
  EXPECT_TRUE(grid.remove(b));
  EXPECT_FALSE(grid.isValid(b));
  EXPECT_FALSE(grid.remove(b));
  EXPECT_FALSE(grid.setPose(b, {1.0f, 0.0f, 0.0f}, kUpright));
  EXPECT_FALSE(grid.userId(b).has_value());
  EXPECT_EQ(grid.size(), 1u);
  EXPECT_FALSE(grid.raycast({0.5f, 100.0f, 0.0f}, {0, -1, 0}, 1000.0f, ~0u).has_value());
  // Same slot, new generation, at the same place: a new contact, not the old one going on.
  const BodyId c = grid.add(unitDef(), {0.5f, 0.0f, 0.0f}, kUpright);
  EXPECT_EQ(c.index, b.index);
  EXPECT_NE(c, b);
  const std::vector<GridContact> begins = grid.collide(allMeet());
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].bodyB, c);
  EXPECT_EQ(begins[0].bodyA, a);
}

}  // namespace
}  // namespace platform

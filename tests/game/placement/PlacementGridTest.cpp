#include <gtest/gtest.h>

#include "game/placement/PlacementGrid.h"

using namespace game;
using platform::Vec3;

TEST(PlacementGridTest, TenCellGridCentresAndIndexes) {
  const PlacementGrid grid = PlacementGrid::fromEnemyArmy({-20, 0, 4}, 5);
  EXPECT_EQ(grid.cells, 10);
  EXPECT_EQ(grid.center, Vec3(20, 0, 4));
  struct Case {
    int index;
    Vec3 offset;
  };
  // index  centre offset from c
  const Case cases[] = {{0, {-9, 0, -9}}, {1, {-9, 0, -7}}, {10, {-7, 0, -9}}, {99, {9, 0, 9}}};
  for (const Case& c : cases) {
    EXPECT_EQ(grid.cellOffset(c.index), c.offset) << c.index;
    EXPECT_EQ(grid.positionToGridIndex(grid.center + c.offset + Vec3(0, 3.5f, 0)), c.index)
        << c.index;
  }
  // Every cell centre maps back to its own index.
  for (int i = 0; i < grid.cellCount(); ++i)
    ASSERT_EQ(grid.positionToGridIndex(grid.center + grid.cellOffset(i)), i);
}

TEST(PlacementGridTest, ViewLayoutAndBorder) {
  const PlacementGrid grid{10, {20, 0, 4}};
  EXPECT_FLOAT_EQ(grid.viewCellSize().x, 40.0f);
  EXPECT_NEAR(grid.viewSpacing().x, 4.952f, 0.001f);
  EXPECT_NEAR(grid.viewSpacing().y, 4.727f, 0.001f);
  const auto pieces = grid.borderPieces();
  ASSERT_EQ(pieces.size(), 40u);
  EXPECT_EQ(pieces.front().probe, Vec3(10, 100, -6));
  EXPECT_EQ(pieces.front().scale, Vec3(0.4f));
  EXPECT_EQ(pieces[1].scale, Vec3(0.7f, 0.2f, 0.1f));   // first row: long along x
  EXPECT_EQ(pieces[11].scale, Vec3(0.1f, 0.2f, 0.7f));  // a middle row's first column: long along z
  EXPECT_EQ(pieces.back().probe, Vec3(30, 100, 14));
}

TEST(PlacementGridTest, ContainsIncludesTheOutline) {
  const PlacementGrid grid{10, {20, 0, 4}};
  EXPECT_TRUE(grid.contains({30, 0, 4}));
  EXPECT_TRUE(grid.contains({10, 0, -6}));
  EXPECT_FALSE(grid.contains({30.001f, 0, 4}));
  EXPECT_FALSE(grid.contains({20, 0, 14.01f}));
}

TEST(PlacementGridTest, SnappingToCellCentres) {
  struct Case {
    Vec3 hit, snapped;
  };
  // hit                 snapped (x, z odd; halves to even)
  const Case cases[] = {
      {{4.0f, 0.3f, 7.9f}, {5, 0.3f, 7}},
      {{2.0f, 0, 2.0f}, {1, 0, 1}},  // 0.5 rounds to the even 0
      {{6.0f, 0, 6.0f}, {5, 0, 5}},  // 2.5 rounds to 2
      {{-3.2f, 1, 0.9f}, {-3, 1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(snapToCellCentre(c.hit), c.snapped);
}

/*
 * Checks where UI rectangles land on screen by comparing computed ones with expected values worked
 * out by hand, mostly in tables. Objects are built under a canvas through the fixture, their
 * anchor or layout fields are set, and screenRect() is read back in pixels with y growing upwards.
 * Plain rectangles follow their fields at once, so they are read straight after a change, while
 * the grid and column cases must call updateLayout() first, since that pass is what places a
 * group's children.
 */
#include <cmath>

#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui_test;

namespace {

class LayoutTest : public UiFixture {};

// Uses EXPECT for each edge so that one failure reports all the wrong sides, and prints what so
// the failing table row can be found. The tolerance of a thousandth of a pixel absorbs float
// rounding.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  constexpr float kTolerance = 1e-3f;
  EXPECT_NEAR(actual.min.x, expected.min.x, kTolerance) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, kTolerance) << what;
  EXPECT_NEAR(actual.max.x, expected.max.x, kTolerance) << what;
  EXPECT_NEAR(actual.max.y, expected.max.y, kTolerance) << what;
}

}  // namespace

TEST_F(LayoutTest, CanvasScaleFollowsTheScreenAgainstTheReferenceResolution) {
  struct Case {
    ScaleMode mode;
    float scaleFactor;
    Vec2 screen;
    float match;
    float expected;
  };
  // A match of 0.5 blends the two ratios geometrically, not by their average: 1600/800 = 2 and
  // 600/600 = 1 give √2 ≈ 1.414, where an average would give 1.5.
  const float root2 = std::sqrt(2.0f);
  // mode                            factor  screen        match  scale
  const Case cases[] = {
      {ScaleMode::ConstantPixelSize, 1.0f, {1600, 1200}, 0.0f, 1.0f},
      {ScaleMode::ConstantPixelSize, 2.0f, {800, 600}, 0.0f, 2.0f},
      {ScaleMode::ScaleWithScreenSize, 1.0f, {1600, 1200}, 0.0f, 2.0f},
      {ScaleMode::ScaleWithScreenSize, 1.0f, {1600, 600}, 0.0f, 2.0f},
      {ScaleMode::ScaleWithScreenSize, 1.0f, {1600, 600}, 1.0f, 1.0f},
      {ScaleMode::ScaleWithScreenSize, 1.0f, {1600, 600}, 0.5f, root2},
      {ScaleMode::ScaleWithScreenSize, 1.0f, {400, 300}, 0.5f, 0.5f},
  };
  // At 1600 × 600 the width ratio is 2 and the height ratio 1, so match 0 expects 2 and match 1
  // expects 1. The constant pixel rows expect the factor itself, whatever the screen.
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.scaleMode = c.mode;
    canvas.scaleFactor = c.scaleFactor;
    canvas.referenceResolution = {800, 600};
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.screenScale(c.screen), c.expected, 1e-5f) << c.screen.x << "x" << c.screen.y;
  }
}

TEST_F(LayoutTest, RectsFollowAnchorsPivotAndTheCanvasScale) {
  // A 1600 × 1200 screen on an 800 × 600 reference: two pixels per canvas unit.
  Input::instance().setScreenSize(1600, 1200);
  GameObject& root = makeCanvas();
  Canvas& canvas = *root.getComponent<Canvas>();
  canvas.scaleMode = ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {800, 600};

  struct Case {
    const char* what;
    // The size is added to the span between the anchors. With equal anchors it is the whole size;
    // for the stretched row, 800 × 600 less 20 leaves 780 × 580 units, which is 10 units or 20
    // pixels of inset per side.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // screen pixels
  };
  // what                  anchorMin   anchorMax   pivot        position    size       expected
  const Case cases[] = {
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{20, 40}, {220, 140}}},
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {{700, 550}, {900, 650}}},
      {"stretched with inset",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -20},
       {{20, 20}, {1580, 1180}}},
      {"top-right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -10},
       {50, 50},
       {{1480, 1080}, {1580, 1180}}},
      {"bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}, {{0, 1120}, {1600, 1200}}},
      {"pivot off centre",
       {0.5f, 0},
       {0.5f, 0},
       {0.25f, 0},
       {0, 5},
       {40, 10},
       {{780, 10}, {860, 30}}},
  };
  // The pivot row in numbers: the anchor is at x = 400, a quarter of the width 40 lies to its
  // left, so the rectangle runs from 390 to 430 units, or 780 to 860 pixels.
  for (const Case& c : cases) {
    // The label doubles as the object's name, and the stretched row is looked up by it below, so
    // renaming that row means changing the path too.
    GameObject& object = scene->createObject(c.what, &root.transform());
    auto& rt = object.addComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    expectRect(rt.screenRect(), c.expected, c.what);
  }

  // Children are placed in their parent's rectangle; a transform offset and scale carry down.
  GameObject& parent = *scene->find("Canvas/stretched with inset");
  // The parent's corner is at pixel (20, 20), and 5 units are 10 pixels, so the child starts at 30
  // and its 10 units end at 50.
  GameObject& child = makeRect("Child", parent, {5, 5}, {10, 10});
  expectRect(child.getComponent<RectTransform>()->screenRect(), {{30, 30}, {50, 50}}, "child");
  // The offset is in canvas units: 100 units move the child by 200 pixels, from 30 to 230.
  parent.transform().localPosition = {100, 0, 0};
  expectRect(child.getComponent<RectTransform>()->screenRect(), {{230, 30}, {250, 50}},
             "moved parent");
  // The offset is cleared first so that the next expectation shows the scale alone.
  parent.transform().localPosition = {0, 0, 0};
  parent.transform().localScale = {0.5f, 0.5f, 1};
  // The parent shrinks around its centre (800, 600) to (410, 310)-(1190, 890), one pixel per unit.
  expectRect(child.getComponent<RectTransform>()->screenRect(), {{415, 315}, {425, 325}},
             "scaled parent");
  // The child's corner is now at (415, 315) with one pixel per unit, so this point lies 5 units in
  // on both axes.
  const auto local = child.getComponent<RectTransform>()->screenPointToLocal({420, 320});
  // Stops the test here, because reading an empty optional below would be undefined.
  ASSERT_TRUE(local.has_value());
  EXPECT_NEAR(local->x, 5.0f, 1e-4f) << "in own units from the pivot (bottom-left here)";
  EXPECT_NEAR(local->y, 5.0f, 1e-4f);
}

TEST_F(LayoutTest, GridPlacesCellsByCellSizeSpacingCornerAxisAndConstraint) {
  using Corner = GridLayoutGroup::Corner;
  using Axis = GridLayoutGroup::Axis;
  using Constraint = GridLayoutGroup::Constraint;
  // The placement grid's view: G = 10 gives 40-unit cells and spacing from the grid's formula.
  const float g = 10.0f;
  const Vec2 gameCell{400.0f / g, 400.0f / g};
  // The gaps come to about 4.95 and 4.73 units. Ten columns take 400 + 9 × 4.95 ≈ 444.6 of the 450
  // available and an eleventh would not fit, which is why child 10 is expected to open row 1.
  const Vec2 gameSpacing{2.6f / (g * 1.05f) * 20.0f, 2.6f / (g * 1.1f) * 20.0f};
  struct Cell {
    // Column and row count from the panel's top left whatever the start corner, so in the lower
    // right case child 0 is at column 2, row 1.
    int child, column, row;
  };
  struct Case {
    const char* what;
    int children;
    Vec2 panel, cellSize, spacing;
    Corner corner;
    Axis axis;
    Constraint constraint;
    int count;
    TextAnchor alignment;
    // The block spans only the columns in use: two children under a fixed count of three make 50 +
    // 10 + 50 = 110, not 170, so the centred offset is (95, 130).
    Vec2 blockOffset;  // free space before the block: (panel − block) × alignment
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      {"game grid",
       100,
       {450, 450},
       gameCell,
       gameSpacing,
       Corner::UpperLeft,
       Axis::Horizontal,
       Constraint::Flexible,
       0,
       TextAnchor::UpperLeft,
       {0, 0},
       {{0, 0, 0}, {1, 1, 0}, {10, 0, 1}, {99, 9, 9}}},
      {"three columns",
       7,
       {300, 300},
       {50, 40},
       {5, 6},
       Corner::UpperLeft,
       Axis::Horizontal,
       Constraint::FixedColumnCount,
       3,
       TextAnchor::UpperLeft,
       {0, 0},
       {{5, 2, 1}, {6, 0, 2}}},
      {"three rows, columns first",
       7,
       {300, 300},
       {50, 40},
       {5, 6},
       Corner::UpperLeft,
       Axis::Vertical,
       Constraint::FixedRowCount,
       3,
       TextAnchor::UpperLeft,
       {0, 0},
       {{4, 1, 1}, {6, 2, 0}}},
      {"from the lower right",
       6,
       {300, 300},
       {50, 40},
       {0, 0},
       Corner::LowerRight,
       Axis::Horizontal,
       Constraint::FixedColumnCount,
       3,
       TextAnchor::UpperLeft,
       {0, 0},
       {{0, 2, 1}, {2, 0, 1}, {5, 0, 0}}},
      {"centred block",
       2,
       {300, 300},
       {50, 40},
       {10, 0},
       Corner::UpperLeft,
       Axis::Horizontal,
       Constraint::FixedColumnCount,
       3,
       TextAnchor::MiddleCenter,
       {(300 - 110) * 0.5f, (300 - 40) * 0.5f},
       {{0, 0, 0}, {1, 1, 0}}},
  };
  for (const Case& c : cases) {
    // A fresh scene per case keeps the panels and numbered children of earlier rows out of the
    // layout.
    scene = std::make_unique<Scene>("Grid");
    GameObject& canvas = makeCanvas();
    GameObject& panel = makeRect("Panel", canvas, {100, 50}, c.panel);
    auto& grid = panel.addComponent<GridLayoutGroup>();
    grid.cellSize = c.cellSize;
    grid.spacing = c.spacing;
    grid.startCorner = c.corner;
    grid.startAxis = c.axis;
    grid.constraint = c.constraint;
    grid.constraintCount = c.count;
    grid.childAlignment = c.alignment;
    std::vector<RectTransform*> children;
    // The children start as 1 × 1 squares in the corner, so both the position and the size checked
    // below must come from the grid.
    for (int i = 0; i < c.children; ++i)
      children.push_back(
          makeRect(std::to_string(i), panel, {0, 0}, {1, 1}).getComponent<RectTransform>());
    // An inactive child takes no cell.
    makeRect("hidden", panel, {0, 0}, {1, 1}).setActive(false);
    // Moves the first child to the middle to show that cells follow sibling order, not creation
    // order. With 7 children the order becomes 1, 2, 3, 0, 4, 5, 6.
    panel.transform().child(0)->setSiblingIndex(c.children / 2);
    // Repeats the same move in the vector, so an index in the table means a place in sibling
    // order, not the object's name.
    std::rotate(children.begin(), children.begin() + 1, children.begin() + c.children / 2 + 1);
    // Nor does one that ignores the layout, placed first: it keeps its own rectangle.
    GameObject& label = makeRect("label", panel, {5, 5}, {7, 7});
    label.addComponent<LayoutElement>().ignoreLayout = true;
    // In first place, a label that wrongly took a cell would shift all the others by one.
    label.transform().setSiblingIndex(0);
    updateLayout(*scene);
    expectRect(label.getComponent<RectTransform>()->screenRect(), {{105, 55}, {112, 62}},
               std::string(c.what) + ", the label");

    // Rows run downwards while y grows upwards, so tops are measured by subtracting from the
    // panel's upper edge. Child 1 of the centred case has left 100 + 95 + 60 = 255 and top 350 −
    // 130 = 220.
    const Vec2 panelTopLeft{100, 50 + c.panel.y};
    for (const Cell& cell : c.cells) {
      const float left = panelTopLeft.x + c.blockOffset.x +
                         (c.cellSize.x + c.spacing.x) * static_cast<float>(cell.column);
      const float top = panelTopLeft.y - c.blockOffset.y -
                        (c.cellSize.y + c.spacing.y) * static_cast<float>(cell.row);
      expectRect(children[static_cast<size_t>(cell.child)]->screenRect(),
                 {{left, top - c.cellSize.y}, {left + c.cellSize.x, top}},
                 std::string(c.what) + ", child " + std::to_string(cell.child));
    }
  }
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTopAtTheirPreferredHeights) {
  GameObject& canvas = makeCanvas();
  GameObject& panel = makeRect("Panel", canvas, {0, 0}, {200, 300});
  auto& column = panel.addComponent<VerticalLayoutGroup>();
  column.padding = {10, 10, 5, 5};
  column.spacing = 10;
  column.childControlHeight = true;
  // The height of 999 is deliberately far off: the test passes only if the group replaces it by
  // the text's preferred height. The two rows below have no text and are expected to keep their 30
  // and 40.
  GameObject& title = makeRect("Title", panel, {0, 0}, {50, 999});
  auto& text = title.addComponent<Text>();
  text.text = "Settings";
  text.fontSize = 20;
  makeRect("Row", panel, {0, 0}, {50, 30});
  makeRect("Tall row", panel, {0, 0}, {50, 40});
  updateLayout(*scene);

  const float titleHeight = Text::estimate("Settings", 20).y;  // the text's preferred height
  const float top = 300 - 5;
  // The width goes from 50 to 180, the panel's 200 less 10 of padding on each side.
  expectRect(title.getComponent<RectTransform>()->screenRect(),
             {{10, top - titleHeight}, {190, top}}, "title");
  const float rowTop = top - titleHeight - 10;
  expectRect(scene->find("Canvas/Panel/Row")->getComponent<RectTransform>()->screenRect(),
             {{10, rowTop - 30}, {190, rowTop}}, "row");
  // Its top is one row height and one gap below the previous top, 30 + 10 = 40, and its own 40
  // ends it at 80.
  expectRect(scene->find("Canvas/Panel/Tall row")->getComponent<RectTransform>()->screenRect(),
             {{10, rowTop - 80}, {190, rowTop - 40}}, "tall row");
}

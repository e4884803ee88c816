// The draw list and the layout pass start from the canvases and layout groups a scene has indexed;
// these cases check that the result is still the one a walk of the whole scene gives.

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/UiTree.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui_test;

namespace {

class UiTreeTest : public UiFixture {
 protected:
  Image& image(const std::string& name, GameObject& parent) {
    return makeRect(name, parent, {0.0f, 0.0f}, {10.0f, 10.0f}).addComponent<Image>();
  }
  std::vector<std::string> drawnNames() const {
    std::vector<std::string> names;
    for (const UiDrawItem& item : collectUiDrawList(*scene))
      names.push_back(item.graphic->gameObject().name);
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(UiTreeTest, CanvasesDrawInHierarchyOrderWhateverOrderTheyWokeIn) {
  GameObject& late = scene->createObject("LateRoot");
  late.setActive(false);  // its canvas wakes only once the object is shown
  late.addComponent<RectTransform>();
  late.addComponent<Canvas>();
  image("Late", late);
  for (int i = 0; i < 20; ++i)
    scene->createObject("Part", &scene->createObject("Unit").transform());
  GameObject& holder = scene->createObject("Holder");
  auto& group = holder.addComponent<CanvasGroup>();
  group.alpha = 0.5f;
  group.blocksRaycasts = false;
  GameObject& inner = scene->createObject("Inner", &holder.transform());
  inner.addComponent<RectTransform>();
  inner.addComponent<Canvas>();
  image("InnerImage", inner);
  GameObject& last = makeCanvas("LastRoot");
  image("Last", last);

  EXPECT_EQ(drawnNames(), (Names{"InnerImage", "Last"}));
  late.setActive(true);
  EXPECT_EQ(drawnNames(), (Names{"Late", "InnerImage", "Last"}));
  last.transform().setSiblingIndex(0);
  EXPECT_EQ(drawnNames(), (Names{"Last", "Late", "InnerImage"}));

  // The group above the canvas still fades and unblocks what is under it.
  for (const UiDrawItem& item : collectUiDrawList(*scene)) {
    const bool underHolder = item.graphic->gameObject().name == "InnerImage";
    EXPECT_FLOAT_EQ(item.color.a, underHolder ? 0.5f : 1.0f);
    EXPECT_EQ(item.raycastable, !underHolder);
  }

  // A canvas removed alone or with its object leaves the list (and the index: no dangling entry).
  scene->destroy(&late);
  scene->destroy(inner.getComponent<Canvas>());
  scene->flushDestroyed();
  EXPECT_EQ(drawnNames(), (Names{"Last"}));
  scene->destroy(&last);
  scene->flushDestroyed();
  EXPECT_TRUE(drawnNames().empty());
}

TEST_F(UiTreeTest, ScenesWhoseCanvasesHaveNotWokenAreStillDrawn) {
  scene->beginLoading();
  image("Loading", makeCanvas("Canvas"));
  EXPECT_EQ(drawnNames(), (Names{"Loading"}));
  scene->endLoading();
  EXPECT_EQ(drawnNames(), (Names{"Loading"}));

  scene = std::make_unique<Scene>("Prefabs");
  scene->markAsPrefabLibrary();
  image("Prefab", makeCanvas("Canvas"));
  EXPECT_EQ(drawnNames(), (Names{"Prefab"}));
}

TEST_F(UiTreeTest, LayoutRunsParentsBeforeChildrenEvenWhenTheChildGroupWokeFirst) {
  GameObject& canvas = makeCanvas();
  GameObject& outer = makeRect("Outer", canvas, {0.0f, 0.0f}, {400.0f, 300.0f});
  GameObject& column = makeRect("Column", outer, {0.0f, 0.0f}, {100.0f, 50.0f});
  GameObject& cell = makeRect("Cell", column, {0.0f, 0.0f}, {10.0f, 10.0f});
  column.addComponent<VerticalLayoutGroup>();
  outer.addComponent<VerticalLayoutGroup>();

  updateLayout(*scene);
  // Outer widens the column to its own width first; the column then widens the cell to match.
  EXPECT_FLOAT_EQ(column.getComponent<RectTransform>()->rect().size().x, 400.0f);
  EXPECT_FLOAT_EQ(cell.getComponent<RectTransform>()->rect().size().x, 400.0f);
}

TEST_F(UiTreeTest, AGraphicIsTurnedByItsOwnAndItsParentsZRotations) {
  GameObject& root = makeCanvas("Root");
  GameObject& frame = makeRect("Frame", root, {0.0f, 0.0f}, {40.0f, 40.0f});
  frame.transform().localRotation = quatFromEuler({0.0f, 0.0f, 30.0f});
  image("Gem", frame).gameObject().transform().localRotation = quatFromEuler({0.0f, 0.0f, 15.0f});
  image("Plain", root);
  std::vector<float> turns;
  for (const UiDrawItem& item : collectUiDrawList(*scene))
    turns.push_back(item.rotationDegrees);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_NEAR(turns[0], 45.0f, 1e-3f);
  EXPECT_NEAR(turns[1], 0.0f, 1e-3f);
}

// The small components around the menu: the ways back to it, the growing background and the
// stand-alone gem counter.

#include "platform/anim/Animator.h"
#include "tests/game/menu/MenuFixture.h"

using namespace menu_test;
namespace keys = game::StoreKeys;

namespace {

const char* kScene = R"({
  "objects": [
    { "name": "Canvas", "components": [ { "type": "Canvas" },
        { "type": "BackToMenu", "transition": "Canvas/Transition" }, { "type": "GoToHome" } ],
      "children": [
        { "name": "Transition", "components": [ { "type": "RectTransform" }, { "type": "CanvasGroup" },
            { "type": "Animator", "controller": "Fade" } ] },
        { "name": "Gems", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "-" },
            { "type": "PlayerGems", "playerGemsText": "Canvas/Gems" } ] },
        { "name": "Background", "components": [ { "type": "RectTransform" },
            { "type": "animateBackgroundMenu" } ] }
      ] }
  ]
})";

class MenuPiecesTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    loadDocument(kScene);
  }
};

TEST_F(MenuPiecesTest, BackToMenuFadesThenLoadsTheFirstSceneOfTheBuild) {
  frame();
  object("Canvas").getComponent<game::BackToMenu>()->back();
  frame();
  EXPECT_EQ(object("Canvas/Transition").getComponent<Animator>()->currentStateName(), "Fade");
  wait(0.4f);
  EXPECT_EQ(pendingScene(), "");
  wait(0.1f);
  EXPECT_EQ(pendingScene(), SceneFile::buildList().at(0));
  EXPECT_EQ(pendingScene(), "Menu");
}

TEST_F(MenuPiecesTest, GoToHomeLoadsTheMenuAtOnce) {
  frame();
  object("Canvas").getComponent<game::GoToHome>()->GoToHomeClick();
  EXPECT_EQ(pendingScene(), "Menu");
}

TEST_F(MenuPiecesTest, TheBackgroundGrowsByAFixedStepUntilThreeTimesItsSize) {
  Transform& background = object("Canvas/Background").transform();
  wait(1.0f);  // 50 physics steps of 0.02 s
  EXPECT_NEAR(background.localScale.x, 1.0f + 50 * 0.0002f, 1e-4f);
  EXPECT_EQ(background.localScale.x, background.localScale.z);
  // (3 − 1) ÷ 0.0002 = 10000 steps = 200 s; well past that it stays at 3.
  wait(220.0f);
  EXPECT_NEAR(background.localScale.x, 3.0f, 1e-3f);
  const Vec3 settled = background.localScale;
  wait(5.0f);
  EXPECT_EQ(background.localScale, settled);
}

TEST_F(MenuPiecesTest, TheStandAloneGemCounterPollsTheStore) {
  frame();
  EXPECT_EQ(textOf("Canvas/Gems"), "-");
  wait(0.5f);
  EXPECT_EQ(textOf("Canvas/Gems"), "0");  // a first start stores 0
  EXPECT_TRUE(prefs().hasKey(keys::kPlayerGems));
  prefs().setInt(keys::kPlayerGems, 55);
  wait(1.4f);
  EXPECT_EQ(textOf("Canvas/Gems"), "0");
  wait(0.15f);
  EXPECT_EQ(textOf("Canvas/Gems"), "55");
}

}  // namespace

// The level select: pages by scene and page size, the visible page, locked and unlocked buttons,
// the arrows, and the fades from the menu into the other scenes.

#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "tests/game/menu/MenuFixture.h"

using namespace menu_test;
namespace keys = game::StoreKeys;

namespace {

const std::string kSelect = "Canvas/Level select/";

class LevelSelectTest : public MenuFixture {
 protected:
  /// Level buttons of page `page`, in order.
  std::vector<GameObject*> buttonsOf(int page) {
    std::vector<GameObject*> out;
    for (Transform* child : menu().levelPanels.at(static_cast<size_t>(page))->children())
      out.push_back(&child->gameObject());
    return out;
  }
  /// Level button of campaign level `index` (buttons are named by their index).
  GameObject& levelButton(int index) {
    for (const auto& page : menu().levelPanels) {
      for (Transform* child : page->children()) {
        if (child->gameObject().name == std::to_string(index)) return child->gameObject();
      }
    }
    throw std::runtime_error("no level button " + std::to_string(index));
  }
  bool startPanelShown() { return menu().startPanel->getBool("enabled"); }
  bool levelSelectShown() { return object("Canvas/Level select").activeSelf(); }
  void openCampaign() {
    click("Canvas/Start panel/Campaign");
    wait(0.4f);  // the start panel slides away
  }
};

TEST_F(LevelSelectTest, PagesFollowScenesAndPageSize) {
  struct Case {
    std::vector<std::string> scenes;
    int maxLevelsPerPage;
    std::vector<int> pageSizes;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      // scenes                                        per page  pages      titles
      {{"Desert", "Desert", "Desert", "Forest", "Forest", "Forest"},
       5,
       {3, 3},
       {"Desert", "Forest"}},
      {std::vector<std::string>(7, "Desert"), 5, {5, 2}, {"Desert", "Desert"}},
      // A scene coming back after another one starts a page of its own.
      {{"Desert", "Desert", "Forest", "Desert"}, 5, {2, 1, 1}, {"Desert", "Forest", "Desert"}},
      {{"Outside"}, 5, {1}, {"Outside"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenes.size());
    useLevels(c.scenes);
    loadMenu(c.maxLevelsPerPage);
    ASSERT_EQ(menu().levelPanels.size(), c.pageSizes.size());
    int number = 1;
    for (size_t p = 0; p < c.pageSizes.size(); ++p) {
      const std::vector<GameObject*> buttons = buttonsOf(static_cast<int>(p));
      ASSERT_EQ(static_cast<int>(buttons.size()), c.pageSizes[p]) << "page " << p;
      EXPECT_EQ(menu().getSceneName(menu().levelPanels[p].get()), c.titles[p]) << "page " << p;
      for (GameObject* button : buttons) {
        EXPECT_EQ(button->name, std::to_string(number - 1));
        EXPECT_EQ(button->getComponentInChildren<ui::Text>(true)->text, std::to_string(number));
        ++number;
      }
    }
  }
}

TEST_F(LevelSelectTest, ProgressUnlocksLevelsAndPicksTheVisiblePage) {
  struct Case {
    int progress;  // stored "level"; -1 leaves the key absent
    int visiblePage;
    std::string title;
  };
  // Seven Desert levels, five to a page, then three in the Forest: pages of 5, 2 and 3.
  const Case cases[] = {
      {-1, 0, "Desert"},  // a fresh start: level 1 only
      {4, 0, "Desert"},  {5, 1, "Desert"}, {7, 2, "Forest"},
      {10, 0, "Desert"},  // every level won: everything open, the first page shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(PrefsStore::kInMemory);
    if (c.progress >= 0) prefs().setInt(keys::kLevel, c.progress);
    std::vector<std::string> scenes(7, "Desert");
    scenes.insert(scenes.end(), 3, "Forest");
    useLevels(scenes);
    loadMenu(5);

    EXPECT_EQ(menu().page, c.visiblePage);
    EXPECT_EQ(textOf(menu().title), c.title);
    for (int p = 0; p < static_cast<int>(menu().levelPanels.size()); ++p)
      EXPECT_EQ(menu().levelPanels[static_cast<size_t>(p)]->gameObject().activeSelf(),
                p == c.visiblePage);
    const int progress = std::max(c.progress, 0);
    for (int i = 0; i < 10; ++i) {
      GameObject& button = levelButton(i);
      const bool unlocked = i <= progress;
      EXPECT_EQ(button.getComponent<ui::Button>()->interactable, unlocked) << i;
      EXPECT_EQ(button.transform().find("Lock")->gameObject().activeSelf(), !unlocked) << i;
      EXPECT_EQ(button.getComponent<ui::Shadow>()->effectDistance,
                unlocked ? Vec2(3.0f, -3.0f) : Vec2(1.0f, -1.0f))
          << i;
      EXPECT_EQ(button.getComponent<ui::Image>()->color,
                unlocked ? menu().activeButtonColor : menu().disabledButtonColor)
          << i;
    }
    EXPECT_FALSE(levelSelectShown());
  }
}

TEST_F(LevelSelectTest, ArrowsShowOnlyWhereThereIsAPageToGoTo) {
  useLevels({"Desert"});
  loadMenu(5);
  EXPECT_FALSE(object(kSelect + "Left").activeSelf());
  EXPECT_FALSE(object(kSelect + "Right").activeSelf());

  useLevels({"Desert", "Forest", "Outside"});
  loadMenu(5);
  openCampaign();
  EXPECT_FALSE(object(kSelect + "Left").activeSelf());
  EXPECT_TRUE(object(kSelect + "Right").activeSelf());

  click(kSelect + "Right");
  frame();
  EXPECT_EQ(menu().page, 1);
  EXPECT_TRUE(object(kSelect + "Left").activeSelf());
  EXPECT_TRUE(object(kSelect + "Right").activeSelf());
  EXPECT_EQ(textOf(menu().title), "Forest");
  EXPECT_EQ(levelSelectShown(), true);
  EXPECT_EQ(
      object(kSelect.substr(0, kSelect.size() - 1)).getComponent<Animator>()->currentStateName(),
      "Effect");

  click(kSelect + "Right");
  EXPECT_EQ(menu().page, 2);
  EXPECT_TRUE(object(kSelect + "Left").activeSelf());
  EXPECT_FALSE(object(kSelect + "Right").activeSelf());
  EXPECT_EQ(textOf(menu().title), "Outside");
  EXPECT_TRUE(menu().levelPanels[2]->gameObject().activeSelf());
  EXPECT_FALSE(menu().levelPanels[1]->gameObject().activeSelf());

  click(kSelect + "Left");
  click(kSelect + "Left");
  EXPECT_EQ(menu().page, 0);
  EXPECT_FALSE(object(kSelect + "Left").activeSelf());
  EXPECT_EQ(textOf(menu().title), "Desert");
}

TEST_F(LevelSelectTest, OpeningAndLeavingTheCampaignSwapsItWithTheStartPanel) {
  loadMenu();
  EXPECT_TRUE(startPanelShown());
  openCampaign();
  EXPECT_FALSE(startPanelShown());
  EXPECT_TRUE(levelSelectShown());
  click(kSelect + "Back");
  EXPECT_TRUE(startPanelShown());
  EXPECT_FALSE(levelSelectShown());
}

TEST_F(LevelSelectTest, HowToPlayAndCreditsOpenFromTheirButtonsAndCloseToTheStartPanel) {
  struct Case {
    std::string button;  // on the start panel
    std::string panel;
  };
  const Case cases[] = {{"How to play", "Canvas/How to play"}, {"Credits", "Canvas/Credits"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    loadMenu();
    EXPECT_FALSE(object(c.panel).activeSelf());  // hidden when the menu starts
    click("Canvas/Start panel/" + c.button);
    EXPECT_TRUE(object(c.panel).activeSelf());
    click(c.panel + "/Window/Close");
    EXPECT_FALSE(object(c.panel).activeSelf());
    EXPECT_TRUE(startPanelShown());
    EXPECT_EQ(pendingScene(), "");
  }
}

TEST_F(LevelSelectTest, ALockedLevelCannotBePressedAnUnlockedOneLoadsItsSceneAfterTheFade) {
  prefs().setInt(keys::kLevel, 3);
  useLevels({"Desert", "Desert", "Desert", "Forest", "Forest", "Outside"});
  loadMenu(5);
  openCampaign();  // the page with level 4, the progress level

  click(levelButton(4));
  wait(1.0f);
  EXPECT_EQ(pendingScene(), "");
  EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 0);

  click(levelButton(3));
  wait(0.4f);
  EXPECT_EQ(menu().transition->currentStateName(), "Fade");
  EXPECT_EQ(pendingScene(), "");
  wait(0.15f);
  EXPECT_EQ(pendingScene(), "Forest");
  EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 3);
}

TEST_F(LevelSelectTest, ButtonsClickButALockedLevelStaysSilent) {
  prefs().setInt(keys::kLevel, 3);
  loadMenu(5);
  auto heard = [](const GameObject& button) {
    return button.getComponent<AudioSource>()->isPlaying();
  };
  // A button of the scene clicks through the scene's UI Sound, one made from the level button
  // prefab through its own source.
  openCampaign();
  EXPECT_TRUE(heard(object("UI Sound")));
  click(levelButton(4));
  EXPECT_FALSE(heard(levelButton(4)));
  click(levelButton(3));
  EXPECT_TRUE(heard(levelButton(3)));
  EXPECT_NE(levelButton(3).getComponent<AudioSource>()->clip->name().find("ui_click"),
            std::string::npos);
}

TEST_F(LevelSelectTest, TheOtherModesOpenBehindAFade) {
  struct Case {
    std::string button;
    std::string scene;
    float seconds;  // from the click to the load
  };
  const Case cases[] = {
      {"Halloween", "CastleHallowen", 0.5f},
      {"Sandbox", "Sandbox", 0.5f},
      {"Online", "OnlineMenu", 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SceneManager::instance().reset();
    SceneManager::instance().setLoader(nullptr, SceneFile::buildList());
    game::CrossSceneInformation::levelToLoad = 2;
    loadMenu();
    click("Canvas/Start panel/" + c.button);
    wait(c.seconds - 0.1f);
    EXPECT_EQ(menu().transition->currentStateName(), "Fade");
    EXPECT_EQ(pendingScene(), "");
    wait(0.15f);
    EXPECT_EQ(pendingScene(), c.scene);
    EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 2);  // left as the last selection left it
  }
}

TEST_F(LevelSelectTest, TheOnlineMenuSyncsTheDocumentOnlyForASignedInPlayer) {
  int syncs = 0;
  game::MenuSeams::writeCloudGemsLevelsPotions = [&syncs](game::Menu&) { ++syncs; };
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    SceneManager::instance().reset();
    SceneManager::instance().setLoader(nullptr, SceneFile::buildList());
    if (signedIn) prefs().setString(keys::kUserId, "player-1");
    syncs = 0;
    loadMenu();
    click("Canvas/Start panel/Online");
    wait(0.9f);
    EXPECT_EQ(syncs, signedIn ? 1 : 0);
    EXPECT_EQ(pendingScene(), "OnlineMenu");
  }
}

TEST_F(LevelSelectTest, OptionsOpenTheSettingsMenuAndClosingItBringsBackTheStartPanel) {
  loadMenu();
  click("Canvas/Start panel/Options");
  EXPECT_FALSE(startPanelShown());
  wait(0.5f);
  ASSERT_TRUE(game::Settings::settingsMenu.get());
  EXPECT_FALSE(game::Settings::settingsMenu->activeSelf());
  wait(0.15f);
  EXPECT_TRUE(game::Settings::settingsMenu->activeSelf());
  click("SettingsMenu/Settings menu content/Window/Close button");
  EXPECT_FALSE(game::Settings::settingsMenu->activeSelf());
  EXPECT_TRUE(startPanelShown());
}

}  // namespace

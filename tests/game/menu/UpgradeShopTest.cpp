// The troop upgrade shop: its buttons, the stats view, prices and purchases, locked troops, the
// previews, the gem counter and the player information.

#include "game/battle/Archer.h"
#include "game/menu/MenuText.h"
#include "platform/ui/Image.h"
#include "tests/game/menu/MenuFixture.h"

using namespace menu_test;
namespace keys = game::StoreKeys;

namespace {

const std::string kShop = "Canvas/Upgrade shop/";
const std::string kStats = kShop + "Stats/";

class UpgradeShopTest : public MenuFixture {
 protected:
  /// Loads the menu, opens the shop and waits until every button is made and troop 0 is shown.
  void openShop() {
    loadMenu();
    click("Canvas/Start panel/Upgrades");
    wait(0.1f * static_cast<float>(menu().troops.size()) + 0.2f);
  }
  GameObject& shopButton(int index) {
    return *menu().troops.at(static_cast<size_t>(index)).button.get();
  }
  std::vector<ui::Text*> textsOf(const GameObject& object) {
    return object.getComponentsInChildren<ui::Text>(true);
  }
  ui::Button& buyButton() { return *menu().buyLevelButton.get(); }
  std::string buyCaption() { return textsOf(buyButton().gameObject()).at(0)->text; }
  int gems() { return prefs().getInt(keys::kPlayerGems); }
  /// Clicks troop `index`'s shop button.
  void select(int index) { click(shopButton(index)); }
  int switchEffects(int index) {
    int count = 0;
    const GameObject* unit = menu().troops[static_cast<size_t>(index)].deployableTroops.get();
    Transform* preview = menu().PerspectiveRender->transform().find(unit->name);
    if (!preview) return -1;
    for (Transform* child : preview->children())
      count += child->gameObject().name == "Switch(Clone)" ? 1 : 0;
    return count;
  }
};

TEST_F(UpgradeShopTest, ButtonsAppearOneByOneWithLevelCostAndLockThenTroopZerosStats) {
  prefs().setInt(keys::unitLevel(2), 4);
  loadMenu();
  const size_t count = menu().troops.size();
  ASSERT_EQ(count, 12u);
  EXPECT_EQ(menu().TroopsPanelParent->childCount(), 1);  // the first one at start
  wait(0.1f);
  EXPECT_EQ(menu().TroopsPanelParent->childCount(), 2);
  wait(0.1f * static_cast<float>(count - 2));
  EXPECT_EQ(menu().TroopsPanelParent->childCount(), static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    GameObject& button = shopButton(static_cast<int>(i));
    EXPECT_EQ(button.name, std::to_string(i));
    const auto texts = textsOf(button);
    // Appended rather than "$" + std::to_string(…), which GCC 12 at -O3 flags with a false
    // -Wrestrict.
    EXPECT_EQ(texts.at(0)->text, std::string("L.").append(std::to_string(i == 2 ? 4 : 0)));
    EXPECT_EQ(texts.at(1)->text,
              std::string("$").append(std::to_string(menu().troops[i].troopCosts)));
    // Fresh progress: the Desert band, troops 4 and above locked.
    ui::Image* lock = button.getComponentsInChildren<ui::Image>(true).at(3);
    EXPECT_EQ(lock->enabledSelf(), i >= 4) << i;
  }
  // The stats view shows troop 0 a further 0.1 s after the last button.
  menu().statsName->text = "";
  wait(0.1f);
  EXPECT_EQ(textOf(menu().statsName), "Peasant");
  EXPECT_EQ(textOf(menu().statsLevel), "Level 0");
  EXPECT_EQ(buyCaption(), "Unlock Level 1 \n 40 Gems");
}

TEST_F(UpgradeShopTest, StatsShowTheLevelScaledValuesAndArchersHitHalfAgainAsHard) {
  prefs().setInt(keys::unitLevel(3), 5);  // Bowman, an archer
  prefs().setInt(keys::unitLevel(1), 5);  // Swordsman
  openShop();
  // Level 5 scales damage, health and speed by 1 + 5 / 25 = 1.2; an archer's damage also by 1.5.
  struct Expected {
    int index;
    const char* damage;
    const char* health;
    const char* range;
    const char* speed;
  };
  const Expected troops[] = {
      // Swordsman: damage 14, lives 100, stopping distance 1.7, speed 3.5.
      {1, "16.8", "120", "1.7", "4.2"},
      // Bowman: damage 10 × 1.5 = 15, lives 60, stopping distance 12, speed 3.3.
      {3, "18", "72", "12", "3.96"},
  };
  for (const Expected& e : troops) {
    SCOPED_TRACE(e.index);
    select(e.index);
    const GameObject& unitTemplate =
        *menu().troops[static_cast<size_t>(e.index)].deployableTroops.get();
    EXPECT_EQ(unitTemplate.getComponent<game::Archer>() != nullptr, e.index == 3);
    EXPECT_EQ(textOf(menu().statsDamage), e.damage);
    EXPECT_EQ(textOf(menu().statsHealth), e.health);
    EXPECT_EQ(textOf(menu().statsRange), e.range);
    EXPECT_EQ(textOf(menu().statsSpeed), e.speed);
    EXPECT_EQ(textOf(menu().statsCost),
              "$ " + std::to_string(menu().troops[static_cast<size_t>(e.index)].troopCosts));
    EXPECT_EQ(textOf(menu().statsLevel), "Level 5");
    EXPECT_EQ(textOf(menu().statsName), unitTemplate.name);
    EXPECT_EQ(buyCaption(), "Unlock Level 6 \n 240 Gems");
  }
}

TEST_F(UpgradeShopTest, BuyingLevelsCostsTheSumOfThePricesAndExactlyThePriceIsEnough) {
  // Level 0 to 3 at base 40: 40 + 80 + 120 = 40 × 3 × 4 ÷ 2 = 240 gems.
  prefs().setInt(keys::kPlayerGems, 240);
  openShop();
  select(1);
  struct Step {
    int gemsBefore;
    std::string caption;
  };
  const Step steps[] = {
      {240, "Unlock Level 1 \n 40 Gems"},
      {200, "Unlock Level 2 \n 80 Gems"},
      {120, "Unlock Level 3 \n 120 Gems"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(gems(), step.gemsBefore);
    EXPECT_EQ(buyCaption(), step.caption);
    EXPECT_TRUE(buyButton().interactable);
    click(buyButton().gameObject());
  }
  EXPECT_EQ(gems(), 0);  // the last level cost exactly what was left
  EXPECT_EQ(menu().troops[1].level, 3);
  EXPECT_EQ(prefs().getInt(keys::unitLevel(1)), 3);
  EXPECT_EQ(textsOf(shopButton(1)).at(0)->text, "L.3");
  EXPECT_EQ(textOf(menu().statsLevel), "Level 3");
  EXPECT_EQ(buyCaption(), "Unlock Level 4 \n 160 Gems");
  EXPECT_FALSE(buyButton().interactable);
  EXPECT_EQ(textOf(menu().PlayerGems), "0");
  // A level-up effect on the Swordsman's preview for each level bought.
  int levelUps = 0;
  for (Transform* child : menu().PerspectiveRender->transform().find("Swordsman")->children())
    levelUps += child->gameObject().name == "Level up(Clone)" ? 1 : 0;
  EXPECT_EQ(levelUps, 3);
}

TEST_F(UpgradeShopTest, ShopButtonsClickAndALevelBoughtIsHeard) {
  prefs().setInt(keys::kPlayerGems, 40);
  openShop();
  select(1);  // a troop button clicks
  EXPECT_TRUE(shopButton(1).getComponent<AudioSource>()->isPlaying());
  select(0);
  AudioSource& uiSound = *object("UI Sound").getComponent<AudioSource>();
  uiSound.stop();  // heard since the shop was opened
  click(buyButton().gameObject());
  EXPECT_TRUE(uiSound.isPlaying());
  ASSERT_EQ(menu().troops[0].level, 1);
  Transform* effect = menu().PerspectiveRender->transform().find("Peasant/Level up(Clone)");
  ASSERT_TRUE(effect);
  const auto* sound = effect->gameObject().getComponent<AudioSource>();
  ASSERT_TRUE(sound && sound->clip);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_NE(sound->clip->name().find("level_up"), std::string::npos) << sound->clip->name();
  // The effect's template, off in the scene, never made a sound of its own.
  EXPECT_FALSE(object("Effects/Level up").getComponent<AudioSource>()->isPlaying());
}

TEST_F(UpgradeShopTest, TooFewGemsChangeNothing) {
  prefs().setInt(keys::kPlayerGems, 39);
  openShop();
  EXPECT_FALSE(buyButton().interactable);
  click(buyButton().gameObject());
  menu().buyTroopSelectedLevelUP();  // even a call that gets past the button
  EXPECT_EQ(gems(), 39);
  EXPECT_EQ(menu().troops[0].level, 0);
  EXPECT_EQ(prefs().getInt(keys::unitLevel(0)), 0);
  EXPECT_EQ(textOf(menu().statsLevel), "Level 0");
}

TEST_F(UpgradeShopTest, LockedTroopsShowTheirBandWithoutABuyButtonButCanBePreviewed) {
  struct Troop {
    int index;
    std::string name;  // "" for the unit's own name: open
  };
  struct Case {
    int progress;  // stored "level"
    std::vector<Troop> troops;
  };
  // Levels 0-1 Desert, 2-3 Forest, 4-5 Outside, 6 Castle; progress 7 = every level won.
  const Case cases[] = {
      {0,
       {{3, ""},
        {4, "Unlocked in Forest"},
        {5, "Unlocked in Forest"},
        {6, "Unlocked in Outside"},
        {9, "Unlocked in Castle"}}},
      {2,
       {{5, ""},
        {6, "Unlocked in Outside"},
        {7, "Unlocked in Outside"},
        {10, "Unlocked in Castle"}}},
      {4, {{8, ""}, {9, "Unlocked in Castle"}, {11, "Unlocked in Castle"}}},
      {6, {{9, ""}, {11, ""}}},
      {7, {{11, ""}}},
  };
  useLevels({"Desert", "Desert", "Forest", "Forest", "Outside", "Outside", "Castle"});
  for (const Case& c : cases) {
    prefs().setInt(keys::kLevel, c.progress);
    prefs().setInt(keys::kPlayerGems, 1000);
    openShop();
    for (const Troop& t : c.troops) {
      SCOPED_TRACE(testing::Message() << "progress " << c.progress << ", troop " << t.index);
      select(t.index);
      const bool open = t.name.empty();
      const GameObject& unit = *menu().troops[static_cast<size_t>(t.index)].deployableTroops.get();
      EXPECT_EQ(textOf(menu().statsName), open ? unit.name : t.name);
      EXPECT_EQ(buyButton().gameObject().activeSelf(), open);
      const ui::Image* lock = shopButton(t.index).getComponentsInChildren<ui::Image>(true).at(3);
      EXPECT_EQ(lock->enabledSelf(), !open);
      EXPECT_EQ(lock->gameObject().activeSelf(), !open);  // with its padlock
      // Locked or not, only the chosen troop's preview shows.
      for (Transform* preview : menu().PerspectiveRender->transform().children())
        EXPECT_EQ(preview->gameObject().activeSelf(), preview->gameObject().name == unit.name);
    }
  }
}

TEST_F(UpgradeShopTest, ChoosingTheShownTroopAgainAddsNoSwitchEffect) {
  openShop();
  select(0);
  EXPECT_EQ(switchEffects(0), 0);
  select(2);
  EXPECT_EQ(switchEffects(2), 1);
  EXPECT_EQ(menu().PerspectiveRender->transform().find("Spearman")->gameObject().layer,
            game::Menu::kPreviewLayer);
  for (Transform* effect : menu().PerspectiveRender->transform().find("Spearman")->children()) {
    if (effect->gameObject().name == "Switch(Clone)") {
      EXPECT_EQ(effect->gameObject().layer, game::Menu::kPreviewLayer);
    }
  }
  select(2);
  EXPECT_EQ(switchEffects(2), 1);
  EXPECT_EQ(menu().indexTroopSelected, 2);
}

TEST_F(UpgradeShopTest, ATroopClickedWhileTheButtonsAreStillAppearingKeepsItsStats) {
  // The button row finishes some time after the shop opens; a troop chosen before then must keep
  // its preview and its stats once the last button is made.
  struct Case {
    int index;
    float secondsAfterOpening;
  };
  const Case cases[] = {{1, 0.15f}, {3, 0.3f}, {2, 0.35f}, {3, 0.6f}, {1, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "troop " << c.index << " at " << c.secondsAfterOpening);
    prefs().setInt(keys::unitLevel(c.index), 2);
    loadMenu();
    click("Canvas/Start panel/Upgrades");
    wait(c.secondsAfterOpening);
    ASSERT_TRUE(menu().troops.at(static_cast<size_t>(c.index)).button.get());
    select(c.index);
    wait(0.1f * static_cast<float>(menu().troops.size()) + 0.2f);
    const GameObject& unit = *menu().troops[static_cast<size_t>(c.index)].deployableTroops.get();
    EXPECT_EQ(menu().indexTroopSelected, c.index);
    EXPECT_EQ(textOf(menu().statsName), unit.name);
    EXPECT_EQ(textOf(menu().statsLevel), "Level 2");
    EXPECT_EQ(buyCaption(), "Unlock Level 3 \n 120 Gems");
    for (Transform* preview : menu().PerspectiveRender->transform().children())
      EXPECT_EQ(preview->gameObject().activeSelf(), preview->gameObject().name == unit.name);
    prefs().setInt(keys::unitLevel(c.index), 0);
  }
}

TEST_F(UpgradeShopTest, TheShopOpensAtOnceAfterABattlesMenuButtonOnly) {
  game::CrossSceneInformation::openTroops = true;  // what a placement controller's menu step sets
  loadMenu();
  EXPECT_TRUE(object("Canvas/Upgrade shop").activeSelf());
  EXPECT_FALSE(menu().startPanel->getBool("enabled"));
  EXPECT_FALSE(game::CrossSceneInformation::openTroops);

  loadMenu();  // back in the menu some other way
  EXPECT_FALSE(object("Canvas/Upgrade shop").activeSelf());
  EXPECT_TRUE(menu().startPanel->getBool("enabled"));

  click("Canvas/Start panel/Upgrades");
  EXPECT_TRUE(object("Canvas/Upgrade shop").activeSelf());
  click(kShop + "Back");
  EXPECT_FALSE(object("Canvas/Upgrade shop").activeSelf());
  EXPECT_TRUE(menu().startPanel->getBool("enabled"));
}

TEST_F(UpgradeShopTest, GemCounterStoresZeroOnAFirstStartAndShowsAnAdRewardWithinItsPeriod) {
  loadMenu();
  EXPECT_TRUE(prefs().hasKey(keys::kPlayerGems));
  EXPECT_EQ(gems(), 0);
  EXPECT_EQ(textOf(menu().PlayerGems), "0");

  // The reward button follows the ad's availability every 2 s, from 1.5 s on.
  GameObject& reward = menu().rewardButton->gameObject();
  ads->rewardedLoaded = true;
  wait(1.5f);
  EXPECT_TRUE(reward.activeSelf());
  wait(1.0f);  // the gem counter's timer has started (2.5 s)
  click(reward);
  EXPECT_EQ(gems(), 300);
  wait(0.85f);
  EXPECT_EQ(textOf(menu().PlayerGems), "300");
  ads->rewardedLoaded = false;
  wait(2.0f);
  EXPECT_FALSE(reward.activeSelf());
}

TEST_F(UpgradeShopTest, PlayerInformationSumsTheArmyWithoutTheArcherFactor) {
  prefs().setInt(keys::unitLevel(0), 2);
  prefs().setInt(keys::unitLevel(3), 5);  // Bowman
  prefs().setInt(keys::kKilledByKnight, 17);
  prefs().setInt(keys::kKilledByEnemy, 9);
  loadMenu();
  // Level 2 scales by 1 + 2 / 25 = 1.08, level 5 by 1.2; the others stay at their base values.
  // Health: Peasant 45 × 1.08 = 48.6, Bowman 60 × 1.2 = 72, and 100 + 90 + 260 + 120 + 300 + 80 +
  // 150 + 900 + 220 + 520 for the rest: 2860.6 in all. Attack: Peasant 6 × 1.08 = 6.48, Bowman
  // 10 × 1.2 = 12 (no archer factor), and 14 + 13 + 7 + 26 + 24 + 22 + 18 + 45 + 60 + 40: 287.48.
  const std::string expected =
      "Player Information: \n\n\t-Army Level: 7 \n\t-Army Total Health: 2860.6 \n\t-Army Total "
      "Attack: 287.48 \n\n\n\t\t-Total Enemies Killed: 17 \n\t\t-Total Aliates Died: 9";
  // The panel is hidden, yet its third text holds the summary.
  GameObject& panel = object("Canvas/How to play");
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(panel.getComponentsInChildren<ui::Text>(true).at(2)->text, expected);
}

}  // namespace

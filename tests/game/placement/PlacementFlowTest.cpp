// A campaign level played through the input feed: the troop panel, placing and erasing, the
// battle start, its end and the ways out of the level.

#include <cmath>
#include <tuple>

#include "game/placement/BattleWatch.h"
#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "tests/game/placement/LevelFixture.h"

namespace placement_test {
namespace {

class PlacementFlowTest : public LevelFixture {
 protected:
  Color tileColour() {
    GameObject* demo = placement().currentDemoCharacter.get();
    Transform* tile = demo ? demo->transform().find("Indicator(Clone)") : nullptr;
    if (!tile) throw std::runtime_error("no indicator tile");
    return tile->gameObject().getComponent<MeshRenderer>()->material().color;
  }
  /// Yaw in degrees, -180 … 180.
  static float yawOf(const GameObject& unit) {
    const float yaw = std::fmod(unit.transform().localEulerAngles().y + 540.0f, 360.0f) - 180.0f;
    return yaw;
  }
};

TEST_F(PlacementFlowTest, TroopButtonsAppearOneByOne) {
  startLevel();
  frames(1);
  Transform& panel = placement().characterPanel->transform();
  // 12 troops over 1.2 s: a new button every 0.1 s; the demo character after the last wait.
  std::vector<int> counts;
  for (int step = 0; step < 12; ++step) {
    counts.push_back(panel.childCount());
    EXPECT_FALSE(placement().currentDemoCharacter) << step;
    run(0.1f);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  frames(1);
  EXPECT_TRUE(placement().currentDemoCharacter);
  EXPECT_EQ(text(std::string(kTroops) + "3/CostBadge/Cost"), "$30");
  EXPECT_EQ(text(std::string(kTroops) + "3/LevelBadge/Level"), "L.0");
  // A troop button clicks through a source of its own.
  AudioSource& click = component<AudioSource>(std::string(kTroops) + "3");
  EXPECT_FALSE(click.isPlaying());
  clickUi(std::string(kTroops) + "3");
  EXPECT_TRUE(click.isPlaying());
}

TEST_F(PlacementFlowTest, LockedTroopsCannotBeChosen) {
  struct Case {
    int storedLevel;
    int firstLocked;  // -1: none
  };
  // progress level     first locked troop (fixture level 0 is a Desert level)
  const Case cases[] = {{0, 4}, {2, -1}};  // 2 = past the last level: the campaign is complete
  for (const Case& c : cases) {
    prefs().setInt("level", c.storedLevel);
    prefs().setInt("unitLevel2", 3);
    startLevel();
    waitForPanel();
    for (int i = 0; i < 12; ++i) {
      const bool locked = c.firstLocked >= 0 && i >= c.firstLocked;
      const std::string path = std::string(kTroops) + std::to_string(i);
      EXPECT_EQ(component<ui::Image>(path + "/Lock").enabled(), locked) << i;
      clickUi(path);
      EXPECT_EQ(placement().selected, locked ? (c.firstLocked - 1) : i) << i;
      if (c.firstLocked >= 0 && i == c.firstLocked - 1) {
        // The last open troop stays chosen and outlined while the locked ones are clicked.
        EXPECT_TRUE(component<ui::Outline>(path).enabled());
        EXPECT_EQ(placement().currentDemoCharacter->name, "demo");
      }
    }
    clickUi(std::string(kTroops) + "2");
    EXPECT_EQ(text("Canvas/Troop Panel/Stats Panel/Name"), "Spearman Level 3");
    EXPECT_EQ(text(std::string(kTroops) + "2/LevelBadge/Level"), "L.3");
    EXPECT_FALSE(component<ui::Outline>(std::string(kTroops) + "0").enabled());
  }
}

TEST_F(PlacementFlowTest, PanelViewsStatsAndHiding) {
  prefs().setInt("unitLevel3", 5);
  startLevel();
  waitForPanel();
  const std::string panel = "Canvas/Troop Panel/";
  const Color coloured = data->selectedPanelColor, white{1, 1, 1, 1};
  auto viewsShown = [&](bool stats) {
    EXPECT_EQ(object(panel + "Stats Panel").activeSelf(), stats);
    EXPECT_EQ(object(panel + "Map Panel").activeSelf(), !stats);
    EXPECT_EQ(component<ui::Image>(panel + "Stats Button").color, stats ? white : coloured);
    EXPECT_EQ(component<ui::Text>(panel + "Stats Button/Label").color, stats ? coloured : white);
    EXPECT_EQ(component<ui::Image>(panel + "Map Button").color, stats ? coloured : white);
  };
  viewsShown(false);  // the map view after the start
  clickUi(panel + "Stats Button");
  viewsShown(true);
  clickUi(panel + "Stats Button");  // already shown: nothing changes
  viewsShown(true);

  // The bowman at level 5: damage 10 × 1.5 (ranged) × 1.2, health 60 × 1.2, range 12 unscaled,
  // speed 3.3 × 1.2.
  clickUi(std::string(kTroops) + "3");
  EXPECT_EQ(text(panel + "Stats Panel/Name"), "Bowman Level 5");
  EXPECT_EQ(text(panel + "Stats Panel/Damage"), "18");
  EXPECT_EQ(text(panel + "Stats Panel/Health"), "72");
  EXPECT_EQ(text(panel + "Stats Panel/Range"), "12");
  EXPECT_EQ(text(panel + "Stats Panel/Speed"), "3.96");

  // Hiding the panel takes the demo character away; showing it brings a new one.
  clickUi(std::string(kButtons) + "Panel Button");
  EXPECT_TRUE(placement().leftPanelAnimator->getBool("hide panel"));
  frame();  // the next frame's placement step sees the flag
  EXPECT_FALSE(placement().currentDemoCharacter);
  clickUi(std::string(kButtons) + "Panel Button");
  ASSERT_TRUE(placement().currentDemoCharacter);
  EXPECT_EQ(placement().currentDemoCharacter->name, "demo");
}

TEST_F(PlacementFlowTest, PointerPlacementSnapsChargesAndRotates) {
  data->grid = false;
  startLevel();
  waitForPanel();
  // Free placement: the demo character follows the exact ground point.
  feed.hover(screenOf({10.2f, 0, 3.7f}));
  frames(1);
  const Vec3 free = placement().currentDemoCharacter->transform().position();
  EXPECT_NEAR(free.x, 10.2f, 0.01f);
  EXPECT_NEAR(free.z, 3.7f, 0.01f);
  // With the snapping key held it snaps to a cell centre, and so does the unit placed there.
  feed.press("left shift");
  GameObject* unit = placeAt({10.2f, 0, 3.7f});
  feed.release("left shift");
  ASSERT_TRUE(unit);
  EXPECT_NEAR(unit->transform().position().x, 11.0f, 1e-4f);
  EXPECT_NEAR(unit->transform().position().z, 3.0f, 1e-4f);
  EXPECT_EQ(unit->name, "Peasant(Clone)");
  EXPECT_NEAR(yawOf(*unit), -90.0f, 0.01f);
  EXPECT_EQ(coins(), 90);
  EXPECT_EQ(text("Canvas/Coins"), "90");
  EXPECT_FALSE(unit->getComponent<game::Unit>()->enabled());  // inert until the battle

  // Two right clicks add the rotation step twice; the next unit gets the new yaw.
  feed.click(screenOf({16, 0, 0}), 1);
  feed.click(screenOf({16, 0, 0}), 1);
  EXPECT_EQ(placement().rotation, 0);
  EXPECT_NEAR(yawOf(*placement().currentDemoCharacter), 0.0f, 0.01f);
  clickUi(std::string(kTroops) + "1");
  GameObject* second = placeAt({16, 0, 0});
  ASSERT_TRUE(second);
  EXPECT_NEAR(yawOf(*second), 0.0f, 0.01f);
  EXPECT_EQ(coins(), 70);
}

TEST_F(PlacementFlowTest, GridOnSnapsAndMarksTheGridView) {
  startLevel();
  waitForPanel();
  GameObject* unit = placeAt({14.4f, 0, -2.6f});
  ASSERT_TRUE(unit);
  EXPECT_NEAR(unit->transform().position().x, 15.0f, 1e-4f);
  EXPECT_NEAR(unit->transform().position().z, -3.0f, 1e-4f);
  const int cell = placement().positionToGridIndex(unit->transform().position());
  EXPECT_EQ(cell, 5 * 10 + 4);  // column (15 - 4 - 1) / 2, row (-3 + 12 - 1) / 2
  EXPECT_TRUE(cellShowsPicture(cell));
  EXPECT_EQ(placement().border->transform().childCount(), 40);
}

TEST_F(PlacementFlowTest, RefusedPlacementsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(game::LevelData&)> configure;
    Vec3 point;
    bool placeFirst;  // a unit already stands at `point`
  };
  const Case cases[] = {
      {"coins", [](game::LevelData& d) { d.levels[0].playerCoins = 10; }, {15, 0, 1}, true},
      {"occupied", [](game::LevelData&) {}, {15, 0, 1}, true},
      {"x below 0", [](game::LevelData& d) { d.grid = false; }, {-3, 0, 1}, false},
      {"x exactly 0", [](game::LevelData& d) { d.grid = false; }, {0, 0, 1}, false},
      {"outside the grid", [](game::LevelData&) {}, {27, 0, 1}, false},
      {"beyond placeRange", [](game::LevelData& d) { d.placeRange = 20; }, {15, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data = fixtureLevels();
    c.configure(*data);
    startLevel();
    waitForPanel();
    if (c.placeFirst) {
      ASSERT_TRUE(placeAt(c.point));
    }
    // The coins case moves one cell on: a free cell, but nothing left to pay with.
    const Vec3 target = std::string(c.what) == "coins" ? c.point + Vec3(2, 0, 0) : c.point;
    const int coinsBefore = coins();
    const size_t placedBefore = placed().size();
    feed.hover(screenOf(target));
    frames(1);
    EXPECT_EQ(tileColour() == data->invalidPosition, std::string(c.what) != "x exactly 0");
    clickGround(target);
    EXPECT_EQ(placed().size(), placedBefore);
    EXPECT_EQ(coins(), coinsBefore);
    EXPECT_EQ(knights(), static_cast<int>(placedBefore));
  }
}

TEST_F(PlacementFlowTest, NothingIsPlacedThroughTheInterface) {
  data->grid = false;
  startLevel();
  waitForPanel();
  // A panel over the right half of the screen, above the battle ground.
  GameObject& blocker = scene().createObject("Blocker", &object("Canvas").transform());
  auto& rect = blocker.addComponent<ui::RectTransform>();
  rect.anchorMin = {0.5f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.sizeDelta = {0.0f, 0.0f};
  blocker.addComponent<ui::Image>();
  frames(1);
  clickGround({15, 0, 1});
  EXPECT_TRUE(placed().empty());
  EXPECT_EQ(coins(), 100);
  EXPECT_FALSE(placement().currentDemoCharacter->activeSelf());  // hidden over the interface
}

TEST_F(PlacementFlowTest, GridViewHoverPlacesAndErases) {
  startLevel();
  waitForPanel();
  clickUi(std::string(kButtons) + "Grid Button");
  EXPECT_EQ(text(std::string(kButtons) + "Grid Button/Grid Label"), "Default 3D Layout");
  EXPECT_TRUE(placement().grid->getBool("show"));
  run(1.0f);
  const std::string cells = "Canvas/Grid View/Grid Panel/";
  // Passing over empty cells fills them ...
  for (int cell : {0, 1, 2})
    feed.hover(uiPoint(cells + std::to_string(cell)));
  ASSERT_EQ(placed().size(), 3u);
  for (int cell : {0, 1, 2}) {
    EXPECT_TRUE(cellShowsPicture(cell)) << cell;
    const Vec3 p = placed()[static_cast<size_t>(cell)]->transform().position();
    EXPECT_NEAR(p.x, cellCentre(cell).x, 1e-4f);
    EXPECT_NEAR(p.z, cellCentre(cell).z, 1e-4f);
  }
  EXPECT_EQ(coins(), 70);
  // ... and dragging back over occupied ones empties them, refunding each.
  feed.drag({uiPoint(cells + "1"), uiPoint(cells + "0")});
  frames(1);
  EXPECT_EQ(placed().size(), 1u);
  EXPECT_EQ(coins(), 90);
  EXPECT_FALSE(cellShowsPicture(0));
  EXPECT_FALSE(cellShowsPicture(1));
  EXPECT_TRUE(cellShowsPicture(2));
}

TEST_F(PlacementFlowTest, GridViewMirrorsTheGridAtEverySize) {
  // Cell k of the view sits where cell k lies on the grid: its centre's share of the panel's
  // width and height is the share of the grid's extent along x and z at its world position.
  for (const int halfSize : {4, 5, 6}) {
    SCOPED_TRACE(halfSize);
    data->gridSize = halfSize;
    startLevel();
    waitForPanel();
    clickUi(std::string(kButtons) + "Grid Button");
    run(1.0f);
    const int g = 2 * halfSize;
    Transform* panel = placement().gridPanel.get();
    ASSERT_TRUE(panel);
    const ui::Rect view = panel->gameObject().getComponent<ui::RectTransform>()->screenRect();
    const Vec3 c = placement().gridCenter;
    const float side = static_cast<float>(g);
    for (int k = 0; k < g * g; ++k) {
      GameObject& cell = panel->child(k)->gameObject();
      ASSERT_EQ(cell.name, std::to_string(k));
      const ui::Rect r = cell.getComponent<ui::RectTransform>()->screenRect();
      const Vec2 centre = r.center();
      const Vec3 world = placement().gridIndexToPosition(k);
      const float u = (centre.x - view.min.x) / view.width();
      const float v = (centre.y - view.min.y) / view.height();
      EXPECT_NEAR(u, (world.x - (c.x - side)) / (2.0f * side), 0.25f / side) << k;
      EXPECT_NEAR(v, (world.z - (c.z - side)) / (2.0f * side), 0.25f / side) << k;
    }
  }
}

TEST_F(PlacementFlowTest, MobileModeGoesThroughTheGridViewOnly) {
  touchLayout = true;
  data->grid = false;
  startLevel();
  run(2.0f);
  EXPECT_TRUE(placement().mobile);
  EXPECT_TRUE(data->grid);  // forced on in memory
  EXPECT_EQ(text(std::string(kButtons) + "Grid Button/Grid Label"), "3D view");
  EXPECT_TRUE(placement().grid->getBool("show"));
  EXPECT_FALSE(object(std::string(kButtons) + "Erase").activeSelf());
  EXPECT_FALSE(placement().currentDemoCharacter);  // never made on a touch screen
  // Touching the ground (where no interface covers it) places nothing; touching cells places
  // and, once more, erases.
  const auto* events = scene().findSystem<ui::EventSystem>();
  std::optional<Vec2> ground;
  for (float x = 4; x <= 24 && !ground; x += 2)
    for (float z = -12; z <= 8 && !ground; z += 2)
      if (!events->raycast(screenOf({x, 0, z}))) ground = screenOf({x, 0, z});
  ASSERT_TRUE(ground);
  feed.tap(*ground);
  EXPECT_TRUE(placed().empty());
  const std::string cells = "Canvas/Grid View/Grid Panel/";
  for (int cell : {5, 6, 5}) {
    feed.tap(uiPoint(cells + std::to_string(cell)));
    frames(1);
  }
  ASSERT_EQ(placed().size(), 1u);
  EXPECT_NEAR(placed()[0]->transform().position().z, cellCentre(6).z, 1e-4f);
  EXPECT_EQ(coins(), 90);
  // The grid button hides the troop panel, and the grid view goes with it; the label stays.
  feed.tap(uiPoint(std::string(kButtons) + "Grid Button"));
  EXPECT_TRUE(placement().leftPanelAnimator->getBool("hide panel"));
  EXPECT_FALSE(placement().grid->getBool("show"));
  EXPECT_EQ(text(std::string(kButtons) + "Grid Button/Grid Label"), "3D view");
  feed.tap(uiPoint(std::string(kButtons) + "Panel Button"));
  EXPECT_TRUE(placement().grid->getBool("show"));
  run(1.0f);
  EXPECT_FALSE(placement().currentDemoCharacter);
}

TEST_F(PlacementFlowTest, ErasingRefundsExactly) {
  startLevel();
  waitForPanel();
  ASSERT_TRUE(placeAt({15, 0, 1}));
  clickUi(std::string(kTroops) + "2");
  ASSERT_TRUE(placeAt({19, 0, 1}));
  ASSERT_TRUE(placeAt({19, 0, 5}));
  EXPECT_EQ(coins(), 100 - 10 - 25 - 25);

  // By the erase button: the cursor replaces the demo character and clicks erase.
  clickUi(std::string(kButtons) + "Erase");
  EXPECT_TRUE(placement().erasing);
  EXPECT_EQ(component<ui::Image>(std::string(kButtons) + "Erase").color, data->eraseButtonColor);
  EXPECT_EQ(placement().currentDemoCharacter->name, "Indicator(Clone)");
  clickGround({19, 0, 1});
  EXPECT_EQ(coins(), 65);
  clickUi(std::string(kButtons) + "Erase");
  EXPECT_FALSE(placement().erasing);
  EXPECT_EQ(placement().currentDemoCharacter->name, "demo");

  // By holding "x": erases under the pointer without a click, placement again on release.
  feed.press("x");
  frames(1);
  EXPECT_TRUE(placement().erasing);
  feed.hover(screenOf({15, 0, 1}));
  frames(1);
  EXPECT_EQ(coins(), 75);
  EXPECT_FALSE(cellShowsPicture(placement().positionToGridIndex({15, 0, 1})));
  feed.release("x");
  frames(1);
  EXPECT_FALSE(placement().erasing);
  EXPECT_EQ(placement().currentDemoCharacter->name, "demo");

  // Erasing over an enemy or over nothing does nothing.
  clickUi(std::string(kButtons) + "Erase");
  ASSERT_TRUE(runUntil([this] { return enemies() == 1; }, 2.0f));
  const Vec3 enemy = scene().findFirstWithTag("Enemy")->transform().position();
  feed.hover(screenOf({enemy.x, 0, enemy.z}));
  feed.click(screenOf({enemy.x, 0, enemy.z}));
  EXPECT_EQ(enemies(), 1);
  clickGround({19, 0, 5});
  EXPECT_EQ(coins(), 100);
  EXPECT_TRUE(placed().empty());
}

TEST_F(PlacementFlowTest, ClearRefundsEverythingAndShakesTheCamera) {
  startLevel();
  waitForPanel();
  for (float z : {-5.0f, -1.0f, 3.0f})
    ASSERT_TRUE(placeAt({15, 0, z}));
  EXPECT_EQ(coins(), 70);
  clickUi(std::string(kButtons) + "Clear");
  frames(1);
  EXPECT_EQ(coins(), 100);
  EXPECT_TRUE(placement().placedUnits.empty());
  EXPECT_EQ(knights(), 0);
  EXPECT_EQ(placement().cameraAnimator->currentStateName(), "Shake");
}

TEST_F(PlacementFlowTest, StartNeedsAUnitAndWakesBothArmiesAtOnce) {
  startLevel();
  waitForPanel();
  ASSERT_TRUE(runUntil([this] { return enemies() == 1; }, 2.0f));
  // With no unit of the player's on the field the bar empties during placement.
  EXPECT_FLOAT_EQ(placement().battleIndicator->fillAmount(), 0.0f);
  clickUi(std::string(kButtons) + "Start");
  EXPECT_FALSE(placement().battleStarted);
  EXPECT_TRUE(placement().border);

  ASSERT_TRUE(placeAt({15, 0, 1}));
  ASSERT_TRUE(placeAt({15, 0, 5}));
  GameObject* enemy = scene().findFirstWithTag("Enemy");
  EXPECT_FALSE(enemy->getComponent<game::Unit>()->enabled());
  startBattle();
  for (GameObject* unit : placed())
    EXPECT_TRUE(unit->getComponent<game::Unit>()->enabled());
  EXPECT_TRUE(enemy->getComponent<game::Unit>()->enabled());
  frames(1);
  EXPECT_FALSE(placement().border);
  run(0.6f);
  EXPECT_FALSE(object("Canvas/Troop Panel").activeSelf());
  EXPECT_TRUE(placement().gamePanel->getBool("show"));
  EXPECT_TRUE(placement().buttonsAnimator->getBool("hide"));
}

TEST_F(PlacementFlowTest, TheBattleBarMovesTowardsThePlayersShareAtATenthPerSecond) {
  startLevel();
  waitForPanel();
  ASSERT_TRUE(runUntil([this] { return enemies() == 1; }, 2.0f));
  ASSERT_TRUE(placeAt({15, 0, 1}));
  ASSERT_TRUE(placeAt({15, 0, 5}));
  startBattle();
  ui::Image& bar = *placement().battleIndicator;
  // Two knights against one enemy: the share is 2 / 3, and the bar starts empty.
  EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
  run(1.0f);
  EXPECT_NEAR(bar.fillAmount(), 0.1f, 0.002f);
  bar.setFillAmount(0.9f);  // above the share it comes down as fast
  run(0.5f);
  EXPECT_NEAR(bar.fillAmount(), 0.85f, 0.002f);
  bar.setFillAmount(0.68f);  // and stops at the share, never past it
  run(0.5f);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 2.0f / 3.0f);
  ASSERT_EQ(placement().countKnight, 2) << "the armies met too soon for this check";
  ASSERT_EQ(placement().countEnemys, 1);
}

TEST(BattleBarTest, StepsTowardsTheShareAndHoldsWithNobodyLeft) {
  struct Case {
    float fill;
    int knights, enemies;
    float seconds;
    float after;
  };
  // fill  knights enemies  Δt (s)  fill after
  const Case cases[] = {
      {0.0f, 2, 1, 1.0f, 0.1f},         // below the share of 2 / 3
      {0.6f, 2, 1, 1.0f, 2.0f / 3.0f},  // would pass it: stops there
      {0.9f, 2, 1, 1.0f, 0.8f},         // above
      {0.7f, 2, 1, 1.0f, 2.0f / 3.0f},  // above, would pass it
      {0.5f, 3, 3, 10.0f, 0.5f},        // at the share
      {0.4f, 0, 3, 1.0f, 0.3f},         // towards 0
      {0.95f, 4, 0, 1.0f, 1.0f},        // towards 1, no further
      {0.4f, 0, 0, 1.0f, 0.4f},         // both counts 0: holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fill << " " << c.knights << " v " << c.enemies);
    EXPECT_NEAR(game::BattleWatch::stepBattleBar(c.fill, c.knights, c.enemies, c.seconds), c.after,
                1e-6f);
  }
}

TEST_F(PlacementFlowTest, VictoryPaysAndUnlocksOnlyFromTheFurthestLevel) {
  struct Case {
    int storedLevel;
    int playedLevel;
    int levelAfter;
  };
  // stored "level"  played index  "level" after the win
  const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playedLevel);
    data = fixtureLevels();
    prefs().setInt("level", c.storedLevel);
    prefs().setInt("playerGems", 0);
    startLevel(c.playedLevel);
    waitForPanel();
    clickUi(std::string(kTroops) + "1");
    for (float z : {-5.0f, -1.0f, 3.0f})
      ASSERT_TRUE(placeAt({7, 0, z}));
    ASSERT_TRUE(runUntil(
        [this] {
          return enemies() ==
                     static_cast<int>(
                         scene().findObjectOfType<game::EnemyArmy>()->spawnedEnemies.size()) &&
                 enemies() > 0;
        },
        3.0f));
    startBattle();
    ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 90.0f));
    EXPECT_EQ(endState(), "Victory");
    const int paid = placement().gemsReward;
    EXPECT_GE(paid, 25);
    EXPECT_LE(paid, 39);
    EXPECT_EQ(prefs().getInt("playerGems"), paid);
    EXPECT_EQ(text("Canvas/End Panel/Gems Reward"), "+" + std::to_string(paid));
    EXPECT_EQ(prefs().getInt("level"), c.levelAfter);
    // After the win the bar fills to the end.
    run(3.0f);
    EXPECT_FLOAT_EQ(placement().battleIndicator->fillAmount(), 1.0f);
  }
}

TEST_F(PlacementFlowTest, BothSidesGoneTogetherIsADefeat) {
  startLevel();
  waitForPanel();
  ASSERT_TRUE(runUntil([this] { return enemies() == 1; }, 2.0f));
  ASSERT_TRUE(placeAt({15, 0, 1}));
  startBattle();
  frames(1);
  // Both armies fall within one counting interval.
  for (GameObject* unit : scene().findWithTag("Knight"))
    scene().destroy(unit);
  for (GameObject* unit : scene().findWithTag("Enemy"))
    scene().destroy(unit);
  ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 1.0f));
  EXPECT_EQ(endState(), "Defeat");
  EXPECT_EQ(prefs().getInt("playerGems"), 0);
  EXPECT_EQ(prefs().getInt("level"), 0);
}

TEST_F(PlacementFlowTest, TheEndPanelSoundsTheOutcome) {
  const std::string victory = std::string(kEndPanel) + "Victory";
  const std::string defeat = std::string(kEndPanel) + "Defeat";
  auto playing = [this](const std::string& path) {
    return component<AudioSource>(path).isPlaying();
  };
  // won  heard   silent
  const std::tuple<bool, std::string, std::string> cases[] = {{true, victory, defeat},
                                                              {false, defeat, victory}};
  for (const auto& [won, heard, silent] : cases) {
    SCOPED_TRACE(heard);
    data = fixtureLevels();
    if (won) {
      for (game::EnemyArmyLevel& level : data->levels)
        level.units.assign(static_cast<size_t>(level.gridSize * level.gridSize), {});
    }
    startLevel();
    waitForPanel();
    if (!won) {
      ASSERT_TRUE(runUntil([this] { return enemies() == 1; }, 2.0f));
    }
    ASSERT_TRUE(placeAt({15, 0, 1}));
    // The panel's first state is not an outcome: nothing is heard while the level is set up.
    EXPECT_FALSE(playing(victory));
    EXPECT_FALSE(playing(defeat));
    startBattle();
    if (!won) {
      for (GameObject* unit : scene().findWithTag("Knight"))
        scene().destroy(unit);
    }
    ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 1.0f));
    frames(1);
    EXPECT_EQ(endState(), won ? "Victory" : "Defeat");
    EXPECT_TRUE(playing(heard));
    EXPECT_FALSE(playing(silent));
    const std::string clip = component<AudioSource>(heard).clip->name();
    EXPECT_NE(clip.find(won ? "victory" : "defeat"), std::string::npos) << clip;
    // Shown again after leaving it, the outcome is heard again.
    component<AudioSource>(heard).stop();
    placement().endPanel->play("Hidden");
    frames(1);
    EXPECT_FALSE(playing(heard));
    placement().endPanel->play(won ? "Victory" : "Defeat");
    frames(1);
    EXPECT_TRUE(playing(heard));
  }
}

TEST_F(PlacementFlowTest, SpeedOptionsPauseMuteAndResume) {
  startLevel();
  waitForPanel();
  ASSERT_TRUE(placeAt({15, 0, 1}));
  startBattle();
  run(1.0f);
  const std::string speed = "Canvas/Game Panel/Speed";
  const std::string items = speed + "/Dropdown List/Viewport/Content/";
  clickUi(speed);
  const auto toggles = component<ui::Dropdown>(speed).listToggles();
  // Toggle 0 is the item template; option i is toggle i + 1. The fast speeds are listed but
  // locked until unlocked.
  ASSERT_EQ(toggles.size(), 6u);
  EXPECT_TRUE(toggles[3]->interactable);
  EXPECT_FALSE(toggles[4]->interactable);
  EXPECT_FALSE(toggles[5]->interactable);
  clickUi(items + "Item 0: Pause");
  EXPECT_EQ(Time::timeScale, 0.0f);
  EXPECT_EQ(Audio::listenerVolume(), 0.0f);
  // Paused: the head counts are not refreshed, so nothing ends the battle.
  const int counted = placement().countKnight;
  for (GameObject* unit : scene().findWithTag("Knight"))
    scene().destroy(unit);
  run(2.0f);
  EXPECT_EQ(placement().countKnight, counted);
  EXPECT_TRUE(placement().battleStarted);
  clickUi(speed);
  clickUi(items + "Item 2: 1x");
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_EQ(Audio::listenerVolume(), 1.0f);
  run(0.6f);
  EXPECT_EQ(endState(), "Defeat");
}

TEST_F(PlacementFlowTest, UnitsPlacedDuringTheBattleAreSwept) {
  startLevel();
  waitForPanel();
  ASSERT_TRUE(placeAt({23, 0, 7}));
  startBattle();
  run(0.6f);  // the panel's object is hidden now, so the pointer is read again
  EXPECT_FALSE(placement().currentDemoCharacter);
  // A tap of the erase key brings back a demo character, and with it the pointer placement.
  feed.tapKey(KeyCode::X);
  frames(1);
  ASSERT_TRUE(placement().currentDemoCharacter);
  LogCapture log;
  GameObject* late = placeAt({21, 0, -9});
  ASSERT_TRUE(late);
  EXPECT_EQ(coins(), 80);  // charged, but never brought to life
  Ref<GameObject> lateRef(late);
  run(3.5f);
  EXPECT_FALSE(lateRef);
  EXPECT_TRUE(log.contains("Find bad unit Destoy!"));
  EXPECT_EQ(knights(), 1);
}

TEST_F(PlacementFlowTest, WaysOutOfTheLevel) {
  winAtOnce(0);
  loadedScenes.clear();
  clickUi(std::string(kEndPanel) + "Replay");
  frames(1);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"Desert"});
  EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 0);

  winAtOnce(0);
  loadedScenes.clear();
  clickUi(std::string(kEndPanel) + "Next Level");
  run(0.6f);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"Forest"});
  EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 1);
  EXPECT_EQ(text("Canvas/Level Info"), "Level 2 - Forest");
  frames(1);
  EXPECT_EQ(coins(), 60);

  winAtOnce(1);
  loadedScenes.clear();
  clickUi(std::string(kEndPanel) + "Next Level");
  run(0.6f);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"End screen"});
  EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 2);

  winAtOnce(1);
  loadedScenes.clear();
  clickUi(std::string(kEndPanel) + "Menu");
  frames(1);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"Menu"});
  EXPECT_TRUE(game::CrossSceneInformation::openTroops);
}

TEST_F(PlacementFlowTest, ALevelPastTheLastOpensTheEndScreen) {
  startLevel(0);
  loadedScenes.clear();
  game::CrossSceneInformation::levelToLoad = 2;
  SceneManager::instance().loadScene("Desert");
  frames(2);
  EXPECT_EQ(loadedScenes, (std::vector<std::string>{"Desert", "End screen"}));
}

}  // namespace
}  // namespace placement_test

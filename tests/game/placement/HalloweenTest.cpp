// The Halloween castle played through the input feed: its own asset and budget, every troop
// offered, gems paid without advancing the campaign, and the end at "End screen".

#include "tests/game/placement/LevelFixture.h"

namespace placement_test {
namespace {

using game::CharacterPlacementHalloween;

class HalloweenTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    event = std::make_shared<game::LevelData>(*data);
    event->name = game::kHalloweenLevelData;
    GameObject* peasant = &Resources::instance().prefab("EnemyPeasant");
    event->levels[0].playerCoins = 150;
    event->levels[0].scene = "CastleHallowen";
    event->levels[1].playerCoins = 900;
    event->levels[1].scene = "CastleHallowen";
    event->levels[1].units = {
        Ref<GameObject>(peasant), Ref<GameObject>(peasant), Ref<GameObject>(peasant), {}};
  }

  /// Opens the castle as the menu does: the level index is whatever the campaign left behind.
  void openCastle(int levelLeftBehind) {
    if (!adService) {
      auto service = std::make_unique<HouseAdService>(ads);
      adService = service.get();
      AdService::install(std::move(service));
    }
    Resources::instance().put<game::LevelData>(game::kCampaignLevelData, data);
    Resources::instance().put<game::LevelData>(game::kHalloweenLevelData, event);
    game::CrossSceneInformation::levelToLoad = levelLeftBehind;
    SceneManager::instance().loadNow("CastleHallowen");
  }

  CharacterPlacementHalloween& castle() {
    auto* controller = scene().findObjectOfType<CharacterPlacementHalloween>();
    if (!controller) throw std::runtime_error("no CharacterPlacementHalloween");
    return *controller;
  }

  /// Places one unit, starts and waits for the end panel's victory (the formation is empty).
  void winOnce() {
    waitForPanel();
    ASSERT_TRUE(placeAt({15, 0, 1}));
    startBattle();
    ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 1.0f));
    ASSERT_EQ(endState(), "Victory");
    run(1.0f);
  }

  std::shared_ptr<game::LevelData> event;
};

TEST_F(HalloweenTest, OneBudgetEveryTroopAndTheFormationOfTheIndexLeftBehind) {
  // A fresh player: his campaign progress ("level" 0, the Desert) locks troops 4 and above there.
  struct Case {
    int levelLeftBehind;
    int enemies;  // the event's formation of that index; none past its last level
  };
  // index  enemies
  const Case cases[] = {{0, 1}, {1, 3}, {7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelLeftBehind);
    openCastle(c.levelLeftBehind);
    waitForPanel();
    run(1.0f);
    EXPECT_EQ(castle().kind(), game::PlacementKind::Halloween);
    EXPECT_EQ(castle().levelData->name, game::kHalloweenLevelData);
    EXPECT_EQ(text("Canvas/Level Info"), "HalloWeen Event");
    EXPECT_EQ(coins(), 150);
    EXPECT_EQ(text("Canvas/Coins"), "150");
    EXPECT_EQ(enemies(), c.enemies);
    // Every troop is offered: the last button selects its troop.
    const int last = static_cast<int>(castle().troops.size()) - 1;
    ASSERT_GT(last, 4);
    clickUi(std::string(kTroops) + std::to_string(last));
    EXPECT_EQ(castle().selected, last);
  }
}

TEST_F(HalloweenTest, VictoriesPayGemsLeaveTheProgressAndEndAtTheEndScreen) {
  for (game::EnemyArmyLevel& level : event->levels)
    level.units.assign(level.units.size(), {});
  prefs().setInt("level", 3);
  openCastle(0);
  winOnce();
  const int firstGems = prefs().getInt("playerGems");
  EXPECT_GE(firstGems, 25);
  EXPECT_LE(firstGems, 39);
  EXPECT_EQ(prefs().getInt("level"), 3);

  // Replaying pays again and still leaves the progress alone.
  clickUi(std::string(kEndPanel) + "Replay");
  run(0.5f);
  winOnce();
  EXPECT_GE(prefs().getInt("playerGems"), firstGems + 25);
  EXPECT_EQ(prefs().getInt("level"), 3);

  clickUi(std::string(kEndPanel) + "Next Level");
  run(1.0f);
  ASSERT_FALSE(loadedScenes.empty());
  EXPECT_EQ(loadedScenes.back(), "End screen");
  EXPECT_EQ(game::CrossSceneInformation::levelToLoad, 0);
}

}  // namespace
}  // namespace placement_test

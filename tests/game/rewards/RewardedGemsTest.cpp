// Rewarded gems and the interstitial that unlocks the battle speeds, in a campaign level with
// house ads that succeed, fail or never fill.

#include "game/placement/DropDownController.h"
#include "platform/core/Log.h"
#include "tests/game/placement/LevelFixture.h"

namespace placement_test {
namespace {

class RewardedGemsTest : public LevelFixture {
 protected:
  /// Long enough for the set-up, the first load and a reward check (1.5 s, then every 2 s).
  void waitForAds() { run(2.0f); }
  /// A house ad plays for its duration, then closes by itself.
  void watchToTheEnd() { run(ads.adDuration + 0.5f); }
  bool rewardButtonShown() { return object(std::string(kEndPanel) + "Reward Button").activeSelf(); }
};

TEST_F(RewardedGemsTest, AWatchedAdPaysTwiceTheLevelsReward) {
  startLevel();
  waitForAds();
  EXPECT_TRUE(adService->gdprConsent());
  EXPECT_FALSE(adService->coppaUnderAge());
  EXPECT_FALSE(adService->ccpaDoNotSell());
  EXPECT_TRUE(rewardButtonShown());
  // Before any win the reward is the scene's 40: the ad pays 80.
  LogCapture log;
  placement().whatchRewarded();
  watchToTheEnd();
  EXPECT_EQ(prefs().getInt("playerGems"), 80);
  EXPECT_TRUE(log.contains("[Vantrel] Reward video ad has shown successful."));
  EXPECT_TRUE(log.contains("[Vantrel] Reward video ad reward, give rewards to the player."));
  EXPECT_TRUE(log.contains("[Vantrel] Reward video ad has been closed."));
}

TEST_F(RewardedGemsTest, AfterAWinTheAdPaysTwiceTheDrawnAmount) {
  winAtOnce();
  const int drawn = placement().gemsReward;
  EXPECT_EQ(prefs().getInt("playerGems"), drawn);
  waitForAds();
  ASSERT_TRUE(rewardButtonShown());
  clickUi(std::string(kEndPanel) + "Reward Button");
  watchToTheEnd();
  EXPECT_EQ(prefs().getInt("playerGems"), 3 * drawn);
  // The result panel keeps showing what the battle paid.
  EXPECT_EQ(text(std::string(kEndPanel) + "Gems Reward"), "+" + std::to_string(drawn));
}

TEST_F(RewardedGemsTest, WithoutALoadedAdTheButtonHidesAndNothingIsPaid) {
  ads.rewardedNoFill = true;
  startLevel();
  EXPECT_TRUE(rewardButtonShown());  // as the scene has it, until the first check at 1.5 s
  waitForAds();
  EXPECT_FALSE(rewardButtonShown());
  LogCapture log;
  placement().whatchRewarded();
  watchToTheEnd();
  EXPECT_TRUE(log.contains("[Vantrel] Rewarded ad has not been cached."));
  EXPECT_EQ(prefs().getInt("playerGems"), 0);
}

TEST_F(RewardedGemsTest, AFailedInitialisationIsRetriedOnceBySuccess) {
  ads.failingInitializations = 1;
  startLevel();
  run(1.0f);
  EXPECT_EQ(adService->initializeCalls(), 1);
  EXPECT_TRUE(game::CrossSceneInformation::adsInitialized);  // still to be done
  // Each later controller start retries until one initialisation succeeds, then never again.
  for (int expectedCalls : {2, 2}) {
    SceneManager::instance().loadScene("Desert");
    run(1.0f);
    EXPECT_EQ(adService->initializeCalls(), expectedCalls);
    EXPECT_FALSE(game::CrossSceneInformation::adsInitialized);
  }
}

TEST_F(RewardedGemsTest, TheSpeedInterstitialAlwaysGivesTheTimeScaleBack) {
  struct Case {
    const char* what;
    bool showFails;
    bool interstitialNoFill;
    bool speedsUnlocked;  // after the ad
  };
  const Case cases[] = {
      {"shown and closed", false, false, true},
      {"fails to show", true, false, false},
      {"none loaded", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads.showFails = c.showFails;
    ads.interstitialNoFill = c.interstitialNoFill;
    // A fresh service for each case, as at the start of the game.
    adService = nullptr;
    game::CrossSceneInformation::adsInitialized = true;
    startLevel();
    waitForPanel();
    ASSERT_TRUE(placeAt({23, 0, 7}));
    startBattle();
    waitForAds();
    // Half speed, then the unlock button.
    const std::string speed = "Canvas/Game Panel/Speed";
    clickUi(speed);
    clickUi(speed + "/Dropdown List/Viewport/Content/Item 1: 0.5x");
    ASSERT_EQ(Time::timeScale, 0.5f);
    LogCapture log;
    clickUi("Canvas/Game Panel/Unlock Speeds");
    run(0.5f);
    EXPECT_EQ(Time::timeScale, 0.5f);
    watchToTheEnd();
    EXPECT_EQ(Time::timeScale, 0.5f);
    auto& locks = component<game::DropDownController>(speed);
    EXPECT_EQ(locks.indexesToDisable.empty(), c.speedsUnlocked);
    if (c.showFails) {
      EXPECT_TRUE(
          log.contains("[Vantrel] Interstital ad error, AdServiceError(code: 520, "
                       "message: the ad could not be shown)"));
    }
    if (c.interstitialNoFill) {
      EXPECT_TRUE(log.contains("[Vantrel] Rewarded ad has not been cached."));
    }
    if (!c.showFails && !c.interstitialNoFill) {
      EXPECT_TRUE(log.contains("[Vantrel] Interstital ad has been closed."));
    }
    Time::timeScale = 1.0f;
  }
}

}  // namespace
}  // namespace placement_test

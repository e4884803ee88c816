#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/MainThreadQueue.h"

using namespace platform;

namespace {

struct AdFixture {
  explicit AdFixture(HouseAdConfig config) : ads(config) {
    MainThreadQueue::instance().clear();
    ads.setInitializationHandler([this](bool ok, const AdServiceError&) { inits.push_back(ok); });
    ads.setRewardedHandler([this](AdEvent e, const AdServiceError&) { rewarded.push_back(e); });
    ads.setInterstitialHandler(
        [this](AdEvent e, const AdServiceError&) { interstitial.push_back(e); });
  }
  // Advances real time in 0.1 s steps, draining between them as the frame loop does.
  void run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
      ads.tick(0.1f);
      MainThreadQueue::instance().drain();
    }
  }
  HouseAdService ads;
  std::vector<bool> inits;
  std::vector<AdEvent> rewarded, interstitial;
};

}  // namespace

TEST(HouseAdServiceTest, InitialisesLaterLoadsThenPlaysARewardedAd) {
  AdFixture f({.initializationDelay = 0.2f, .loadDelay = 1.0f, .adDuration = 2.0f});
  f.ads.initialize();
  EXPECT_TRUE(f.inits.empty()) << "the result arrives later";
  f.run(0.3f);
  EXPECT_EQ(f.inits, std::vector<bool>{true});
  EXPECT_FALSE(f.ads.isRewardedAdLoaded());
  f.run(1.0f);
  ASSERT_TRUE(f.ads.isRewardedAdLoaded());
  f.ads.showRewardedAd();
  MainThreadQueue::instance().drain();
  EXPECT_EQ(f.rewarded, std::vector<AdEvent>{AdEvent::AdOpened});
  ASSERT_TRUE(f.ads.panel());
  f.run(2.1f);
  EXPECT_EQ(f.rewarded,
            (std::vector<AdEvent>{AdEvent::AdOpened, AdEvent::AdReward, AdEvent::AdClosed}));
  EXPECT_FALSE(f.ads.panel());
}

TEST(HouseAdServiceTest, InjectedFailures) {
  AdFixture failing({.initializationFails = true, .initializationDelay = 0.1f});
  failing.ads.initialize();
  failing.run(0.2f);
  failing.ads.initialize();
  failing.run(0.2f);
  EXPECT_EQ(failing.inits, (std::vector<bool>{false, true}))
      << "a failed initialisation can be retried";

  AdFixture noFill({.initializationDelay = 0.1f, .loadDelay = 0.1f, .rewardedNoFill = true});
  noFill.ads.initialize();
  noFill.run(1.0f);
  EXPECT_FALSE(noFill.ads.isRewardedAdLoaded());
  EXPECT_TRUE(noFill.ads.isInterstitialAdLoaded());

  AdFixture showFail({.initializationDelay = 0.1f, .loadDelay = 0.1f, .showFails = true});
  showFail.ads.initialize();
  showFail.run(1.0f);
  showFail.ads.showInterstitialAd();
  MainThreadQueue::instance().drain();
  EXPECT_EQ(showFail.interstitial, std::vector<AdEvent>{AdEvent::AdError});
}

TEST(HouseAdServiceTest, ManualCloseWaitsForTheCountdown) {
  AdFixture f(
      {.initializationDelay = 0.1f, .loadDelay = 0.1f, .adDuration = 1.0f, .autoClose = false});
  f.ads.initialize();
  f.run(0.5f);
  f.ads.showInterstitialAd();
  f.ads.closePressed();
  MainThreadQueue::instance().drain();
  EXPECT_TRUE(f.ads.panel()) << "cannot close before the countdown ends";
  f.run(1.1f);
  EXPECT_TRUE(f.ads.panel()->canClose);
  f.ads.closePressed();
  MainThreadQueue::instance().drain();
  EXPECT_EQ(f.interstitial, (std::vector<AdEvent>{AdEvent::AdOpened, AdEvent::AdClosed}));
}

namespace {

// A press at the centre of a box of the panel, in input pixels (origin bottom-left).
std::vector<InputEvent> clickOn(const AdPanelLayout::Box& box, float screenHeight) {
  const Vec2 at(box.x + box.width / 2, screenHeight - (box.y + box.height / 2));
  return {InputEvent::move(at), InputEvent::buttonDown(0), InputEvent::buttonUp(0)};
}

}  // namespace

TEST(HouseAdServiceTest,
     ThePanelTakesAllInputAndOnlyItsCloseButtonOrEscapeEndsItAfterTheCountdown) {
  const AdPanelLayout layout = AdPanelLayout::of(1280, 720);
  const std::vector<InputEvent> escape = {InputEvent::keyDown(KeyCode::Escape),
                                          InputEvent::keyUp(KeyCode::Escape)};
  const std::vector<InputEvent> tapClose = {
      InputEvent::touchDown(3, Vec2(layout.closeButton.x + 5, 720 - layout.closeButton.y - 5)),
      InputEvent::touchUp(3, Vec2(layout.closeButton.x + 5, 720 - layout.closeButton.y - 5))};
  struct Case {
    const char* name;
    std::vector<InputEvent> press;
    bool closes;  // once the countdown has ended; before it nothing closes the panel
  };
  const Case cases[] = {
      {"close button clicked", clickOn(layout.closeButton, 720), true},
      {"close button tapped", tapClose, true},
      {"Escape", escape, true},
      {"a click on the card", clickOn(layout.card, 720), false},
      {"another key",
       {InputEvent::keyDown(KeyCode::Space), InputEvent::keyUp(KeyCode::Space)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input& input = Input::instance();
    input.reset();
    input.setScreenSize(1280, 720);
    AdFixture f(
        {.initializationDelay = 0.1f, .loadDelay = 0.1f, .adDuration = 1.0f, .autoClose = false});
    f.ads.initialize();
    f.run(0.5f);
    // The player holds W (the camera moves) and clicks the reward button, which shows the ad.
    input.push(InputEvent::keyDown(KeyCode::W));
    input.beginFrame();
    f.ads.showRewardedAd();
    EXPECT_FALSE(input.getKey(KeyCode::W)) << "a key held into the ad is let go";

    const auto frameWith = [&](const std::vector<InputEvent>& events) {
      for (const InputEvent& e : events) {
        input.push(e);
        input.beginFrame();
        EXPECT_FALSE(input.anyKey() || input.anyKeyDown() || input.getMouseButtonUp(0) ||
                     !input.touches().empty())
            << "the game saw input under the panel";
      }
    };
    frameWith(c.press);
    f.run(0.5f);
    EXPECT_TRUE(f.ads.panel()) << "closed before its countdown ended";
    f.run(0.6f);
    ASSERT_TRUE(f.ads.panel());
    EXPECT_TRUE(f.ads.panel()->canClose);
    frameWith(c.press);
    MainThreadQueue::instance().drain();
    EXPECT_EQ(!f.ads.panel(), c.closes);
    EXPECT_EQ(f.rewarded.size(), c.closes ? 3u : 1u) << "AdOpened, then AdReward and AdClosed";

    // Once the ad is gone the game has its input back.
    if (c.closes) {
      input.push(InputEvent::keyDown(KeyCode::Space));
      input.beginFrame();
      EXPECT_TRUE(input.getKeyDown(KeyCode::Space));
    }
    input.reset();
  }
}

TEST(HouseAdServiceTest, AnAdReportsToTheHandlerThatWasRegisteredWhenItStarted) {
  // A won level shows its reward ad; the next scene registers its own handler meanwhile. The
  // reward belongs to the level that showed the ad.
  AdFixture f({.initializationDelay = 0.1f, .loadDelay = 0.1f, .adDuration = 1.0f});
  f.ads.initialize();
  f.run(0.5f);
  f.ads.showRewardedAd();
  std::vector<AdEvent> nextScene;
  f.ads.setRewardedHandler([&](AdEvent e, const AdServiceError&) { nextScene.push_back(e); });
  f.run(1.2f);
  EXPECT_EQ(f.rewarded,
            (std::vector<AdEvent>{AdEvent::AdOpened, AdEvent::AdReward, AdEvent::AdClosed}));
  EXPECT_TRUE(nextScene.empty());
  // The next ad is the next scene's.
  f.run(0.2f);
  f.ads.showRewardedAd();
  f.run(1.2f);
  EXPECT_EQ(nextScene.size(), 3u);
}

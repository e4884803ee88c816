#include <gtest/gtest.h>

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

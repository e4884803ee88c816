#include "game/rewards/AdFlow.h"

#include <spdlog/spdlog.h>

#include "game/data/CrossSceneInformation.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/core/GameObject.h"
#include "platform/store/PrefsStore.h"

namespace game {

using platform::AdEvent;
using platform::AdService;
using platform::AdServiceError;

void AdFlow::setPrivacyFlags() {
  AdService& ads = AdService::instance();
  ads.setGdprConsent(true);
  ads.setCoppaUnderAge(false);
  ads.setCcpaDoNotSell(false);
}

void AdFlow::InitializeSdk() {
  if (CrossSceneInformation::adsInitialized) AdService::instance().initialize();
}

void AdFlow::onInitialized(bool success, const AdServiceError&) {
  // Still true after a failure, so the next controller that starts tries again.
  CrossSceneInformation::adsInitialized = !success;
}

void AdFlow::checkRewardIsAvailable(platform::ui::Button* rewardButton) {
  if (!rewardButton) return;
  rewardButton->gameObject().setActive(AdService::instance().isRewardedAdLoaded());
}

void AdFlow::whatchRewarded() {
  AdService& ads = AdService::instance();
  if (ads.isRewardedAdLoaded()) {
    ads.showRewardedAd();
  } else {
    spdlog::info("{}", kNotCached);
  }
}

void AdFlow::addGems(int amount) {
  addToStoredInt(platform::PrefsStore::instance(), StoreKeys::kPlayerGems, amount);
}

AdService::EventHandler AdFlow::rewardedHandler(std::function<void()> payReward) {
  return [payReward = std::move(payReward)](AdEvent event, const AdServiceError& error) {
    spdlog::info("[Vantrel] RewardVideoDelegate:{}\n{}", platform::adEventName(event),
                 error.toString());
    switch (event) {
      case AdEvent::AdOpened:
        spdlog::info("[Vantrel] Reward video ad has shown successful.");
        break;
      case AdEvent::AdClosed:
        spdlog::info("[Vantrel] Reward video ad has been closed.");
        break;
      case AdEvent::AdReward:
        if (payReward) payReward();
        spdlog::info("[Vantrel] Reward video ad reward, give rewards to the player.");
        break;
      case AdEvent::AdError:
        spdlog::info("[Vantrel] Reward video ad error, {}", error.toString());
        break;
    }
  };
}

AdService::EventHandler AdFlow::interstitialHandler(std::function<void()> restoreTimeScale,
                                                    std::function<void()> unlockSpeeds) {
  return [restore = std::move(restoreTimeScale), unlock = std::move(unlockSpeeds)](
             AdEvent event, const AdServiceError& error) {
    spdlog::info("[Vantrel] InterstitialAdDelegate:{}\n{}", platform::adEventName(event),
                 error.toString());
    switch (event) {
      case AdEvent::AdError:
        if (restore) restore();
        spdlog::info("[Vantrel] Interstital ad error, {}", error.toString());
        break;
      case AdEvent::AdOpened:
        if (restore) restore();
        spdlog::info("[Vantrel] Interstital ad has been shown.");
        break;
      case AdEvent::AdClosed:
        if (unlock) unlock();
        if (restore) restore();
        spdlog::info("[Vantrel] Interstital ad has been closed.");
        break;
      case AdEvent::AdReward:
        break;
    }
  };
}

AdService::EventHandler AdFlow::silentInterstitialHandler(std::function<void()> restoreTimeScale,
                                                          std::function<void()> unlockSpeeds) {
  return [restore = std::move(restoreTimeScale), unlock = std::move(unlockSpeeds)](
             AdEvent event, const AdServiceError&) {
    if (event == AdEvent::AdClosed && unlock) unlock();
    if (event != AdEvent::AdReward && restore) restore();
  };
}

}  // namespace game

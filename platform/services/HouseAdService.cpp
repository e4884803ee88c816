#include "platform/services/HouseAdService.h"

#include <cstdlib>
#include <sstream>

#include "platform/services/MainThreadQueue.h"

namespace platform {

HouseAdConfig HouseAdConfig::fromEnvironment() {
  HouseAdConfig config;
  const char* env = std::getenv("IRONFIELD_ADS");
  if (!env) return config;
  std::stringstream items(env);
  std::string item;
  while (std::getline(items, item, ',')) {
    const auto eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const float value =
        eq == std::string::npos ? 0.0f : std::strtof(item.c_str() + eq + 1, nullptr);
    if (key == "init-fail")
      config.initializationFails = true;
    else if (key == "no-fill")
      config.rewardedNoFill = config.interstitialNoFill = true;
    else if (key == "rewarded-no-fill")
      config.rewardedNoFill = true;
    else if (key == "interstitial-no-fill")
      config.interstitialNoFill = true;
    else if (key == "show-fail")
      config.showFails = true;
    else if (key == "load-delay")
      config.loadDelay = value;
    else if (key == "duration")
      config.adDuration = value;
  }
  return config;
}

void HouseAdService::initialize() {
  ++initializeCalls_;
  if (!initPending_) initPending_ = config_.initializationDelay;
}

void HouseAdService::tick(float dt) {
  if (initPending_) {
    *initPending_ -= dt;
    if (*initPending_ <= 0.0f) {
      initPending_.reset();
      const bool fails = initializeCalls_ <= config_.failingInitializations ||
                         (config_.initializationFails && initializeCalls_ == 1);
      AdServiceError error =
          fails ? AdServiceError{508, "house ads could not be set up"} : AdServiceError{0, ""};
      if (!fails && !initialized_) {
        initialized_ = true;
        loadTimer_ = config_.loadDelay;
      }
      MainThreadQueue::instance().post([this, fails, error] {
        if (initHandler_) initHandler_(!fails, error);
      });
    }
  }
  if (initialized_ && !playing_ && (!rewardedLoaded_ || !interstitialLoaded_)) {
    loadTimer_ -= dt;
    if (loadTimer_ <= 0.0f) {
      rewardedLoaded_ = !config_.rewardedNoFill;
      interstitialLoaded_ = !config_.interstitialNoFill;
    }
  }
  if (playing_) {
    playing_->remainingSeconds -= dt;
    if (playing_->remainingSeconds <= 0.0f) {
      playing_->remainingSeconds = 0.0f;
      playing_->canClose = true;
      if (config_.autoClose) finishShow();
    }
  }
}

std::optional<AdPanelState> HouseAdService::panel() const {
  return playing_;
}

void HouseAdService::closePressed() {
  if (playing_ && playing_->canClose) finishShow();
}

void HouseAdService::show(bool rewarded) {
  bool& loaded = rewarded ? rewardedLoaded_ : interstitialLoaded_;
  if (playing_ || !loaded) {
    deliver(rewarded, AdEvent::AdError, {300, "no ad is loaded"});
    return;
  }
  loaded = false;
  if (config_.showFails) {
    loadTimer_ = config_.loadDelay;
    deliver(rewarded, AdEvent::AdError, {520, "the ad could not be shown"});
    return;
  }
  playing_ = AdPanelState{rewarded, config_.adDuration, false};
  deliver(rewarded, AdEvent::AdOpened, {});
}

void HouseAdService::finishShow() {
  const bool rewarded = playing_->rewarded;
  playing_.reset();
  loadTimer_ = config_.loadDelay;
  if (rewarded) deliver(true, AdEvent::AdReward, {});
  deliver(rewarded, AdEvent::AdClosed, {});
}

void HouseAdService::deliver(bool rewarded, AdEvent event, AdServiceError error) {
  // The handler registered when the queue is drained receives it, as with a real SDK.
  MainThreadQueue::instance().post([this, rewarded, event, error] {
    const EventHandler& handler = rewarded ? rewardedHandler_ : interstitialHandler_;
    if (handler) handler(event, error);
  });
}

}  // namespace platform

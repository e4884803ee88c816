#include "platform/services/HouseAdService.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/input/Input.h"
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

HouseAdService::~HouseAdService() {
  if (playing_) Input::instance().clearCapture();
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
    AdPanelState& panel = playing_->panel;
    panel.remainingSeconds -= dt;
    if (panel.remainingSeconds <= 0.0f) {
      panel.remainingSeconds = 0.0f;
      panel.canClose = true;
      if (config_.autoClose) finishShow();
    }
  }
}

std::optional<AdPanelState> HouseAdService::panel() const {
  if (!playing_) return std::nullopt;
  return playing_->panel;
}

AdPanelLayout AdPanelLayout::of(float width, float height) {
  AdPanelLayout layout;
  layout.screen = {0.0f, 0.0f, width, height};
  const float unit = std::min(width, height);
  const float button = std::max(0.08f * unit, 28.0f);
  const float margin = 0.03f * unit;
  layout.closeButton = {width - margin - button, margin, button, button};
  layout.card = {0.2f * width, 0.2f * height, 0.6f * width, 0.5f * height};
  layout.countdown = {layout.card.x, layout.card.y + layout.card.height + 0.03f * height,
                      layout.card.width, 0.08f * height};
  return layout;
}

void HouseAdService::closePressed() {
  if (playing_ && playing_->panel.canClose) finishShow();
}

void HouseAdService::takeInput(const InputEvent& event) {
  using Type = InputEvent::Type;
  if (event.type == Type::KeyDown && event.key == KeyCode::Escape) {
    closePressed();
    return;
  }
  const bool press = event.type == Type::ButtonDown || event.type == Type::TouchDown;
  if (!press) return;
  const Input& input = Input::instance();
  const Vec2 at = event.type == Type::TouchDown ? event.position : input.mousePosition();
  const AdPanelLayout layout = AdPanelLayout::of(input.screenSize().x, input.screenSize().y);
  // Input pixels have their origin at the bottom-left.
  if (layout.closeButton.contains(at.x, input.screenSize().y - at.y)) closePressed();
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
  playing_ = Playing{{rewarded, config_.adDuration, false},
                     rewarded ? rewardedHandler_ : interstitialHandler_};
  Input::instance().setCapture([this](const InputEvent& event) { takeInput(event); });
  deliver(playing_->handler, AdEvent::AdOpened, {});
}

void HouseAdService::finishShow() {
  const Playing done = std::move(*playing_);
  playing_.reset();
  Input::instance().clearCapture();
  loadTimer_ = config_.loadDelay;
  if (done.panel.rewarded) deliver(done.handler, AdEvent::AdReward, {});
  deliver(done.handler, AdEvent::AdClosed, {});
}

void HouseAdService::deliver(bool rewarded, AdEvent event, AdServiceError error) {
  // Outside a show: the handler registered when the queue is drained, as with a real SDK.
  MainThreadQueue::instance().post([this, rewarded, event, error] {
    const EventHandler& handler = rewarded ? rewardedHandler_ : interstitialHandler_;
    if (handler) handler(event, error);
  });
}

void HouseAdService::deliver(const EventHandler& handler, AdEvent event, AdServiceError error) {
  MainThreadQueue::instance().post([handler, event, error] {
    if (handler) handler(event, error);
  });
}

}  // namespace platform

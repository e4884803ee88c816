#pragma once
// Built-in house ads: inventory that loads after a short delay, a full-screen panel with a
// countdown and a close button. While the panel shows it takes all input: the close button (or
// Escape) closes it once the countdown has ended. Where nobody can press it (a headless run) it
// closes on its own. Failures, no-fill and load delays are injected through HouseAdConfig.

#include <optional>

#include "platform/services/AdService.h"

namespace platform {

struct InputEvent;

/// Behaviour of the house ads; the defaults give a service that works offline.
struct HouseAdConfig {
  bool initializationFails = false;  ///< the first initialisation reports failure
  int failingInitializations = 0;    ///< how many initialisations fail before one succeeds
  float initializationDelay = 0.2f;  ///< seconds until the initialisation result arrives
  float loadDelay = 1.0f;            ///< seconds until an ad of each kind is loaded
  bool rewardedNoFill = false;       ///< no rewarded ad is ever loaded
  bool interstitialNoFill = false;   ///< no interstitial is ever loaded
  bool showFails = false;            ///< a show reports AdError instead of playing
  float adDuration = 5.0f;           ///< seconds an ad plays before it can be closed
  bool autoClose = true;             ///< close by itself when the countdown ends (headless)

  /// Reads overrides from IRONFIELD_ADS (e.g. "init-fail,no-fill,load-delay=3,duration=1").
  static HouseAdConfig fromEnvironment();
};

/// Where the parts of the ad panel sit on a screen: pixels, origin top-left, y down.
struct AdPanelLayout {
  struct Box {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const {
      return px >= x && px <= x + width && py >= y && py <= y + height;
    }
  };
  Box screen;       ///< the backdrop, covering everything
  Box card;         ///< the ad itself
  Box closeButton;  ///< top right; shows the seconds left until it can be pressed
  Box countdown;    ///< the line under the card

  static AdPanelLayout of(float width, float height);
};

/// Ads shipped with the game.
class HouseAdService : public AdService {
 public:
  explicit HouseAdService(HouseAdConfig config = {}) : config_(config) {}
  ~HouseAdService() override;

  void setGdprConsent(bool consent) override { gdpr_ = consent; }
  void setCoppaUnderAge(bool underAge) override { coppa_ = underAge; }
  void setCcpaDoNotSell(bool doNotSell) override { ccpa_ = doNotSell; }
  void setInitializationHandler(InitHandler handler) override { initHandler_ = std::move(handler); }
  void setInterstitialHandler(EventHandler handler) override {
    interstitialHandler_ = std::move(handler);
  }
  void setRewardedHandler(EventHandler handler) override { rewardedHandler_ = std::move(handler); }
  void initialize() override;
  bool isRewardedAdLoaded() const override { return rewardedLoaded_; }
  void showRewardedAd() override { show(true); }
  bool isInterstitialAdLoaded() const override { return interstitialLoaded_; }
  void showInterstitialAd() override { show(false); }
  void tick(float realSeconds) override;
  std::optional<AdPanelState> panel() const override;

  /// The player pressed the panel's close button (ignored until the countdown ends).
  void closePressed();
  /// Whether the panel closes by itself when its countdown ends.
  void setAutoClose(bool autoClose) { config_.autoClose = autoClose; }
  /// Privacy flags as last set.
  bool gdprConsent() const { return gdpr_; }
  bool coppaUnderAge() const { return coppa_; }
  bool ccpaDoNotSell() const { return ccpa_; }
  /// Initialisations asked for so far.
  int initializeCalls() const { return initializeCalls_; }

 private:
  // An ad on screen, with the handler that was registered when it started: its events go there
  // even if a later scene registers another one meanwhile.
  struct Playing {
    AdPanelState panel;
    EventHandler handler;
  };

  void show(bool rewarded);
  void finishShow();
  void takeInput(const InputEvent& event);
  void deliver(bool rewarded, AdEvent event, AdServiceError error);
  static void deliver(const EventHandler& handler, AdEvent event, AdServiceError error);

  HouseAdConfig config_;
  bool gdpr_ = false, coppa_ = false, ccpa_ = false;
  InitHandler initHandler_;
  EventHandler interstitialHandler_, rewardedHandler_;
  int initializeCalls_ = 0;
  std::optional<float> initPending_;  // seconds until the result
  bool initialized_ = false;
  float loadTimer_ = 0.0f;
  bool rewardedLoaded_ = false, interstitialLoaded_ = false;
  std::optional<Playing> playing_;
};

}  // namespace platform

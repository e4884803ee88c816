#pragma once
// The ad flow every scene with ads repeats: privacy flags, handler registration, one-time SDK
// initialisation, the reward button's availability check and the gem payment. Handlers stay
// registered after their scene closes, so the ones bound to a controller hold a Ref and only touch
// the controller while it lives; the store and the log they may always touch.

#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"

namespace game {

/// The shared steps of the ad flow (menu, campaign, Halloween, sandbox, editor, online copies).
class AdFlow {
 public:
  AdFlow() = delete;

  /// GDPR consent true, COPPA under-age false, CCPA do-not-sell false, before initialisation.
  static void setPrivacyFlags();
  /// Asks the service to initialise, but only while no initialisation has succeeded yet.
  static void InitializeSdk();
  /// The initialisation handler of every copy: remembers whether the next start must retry.
  static void onInitialized(bool success, const platform::AdServiceError& error);
  /// Shows the reward button's object exactly while a rewarded ad is loaded.
  static void checkRewardIsAvailable(platform::ui::Button* rewardButton);
  /// Plays a rewarded ad when one is loaded; logs that none is cached otherwise.
  static void whatchRewarded();
  /// "playerGems" += amount, written at once.
  static void addGems(int amount);

  /// Rewarded handler: logs every event; on AdReward runs `payReward` (when set) before its line.
  static platform::AdService::EventHandler rewardedHandler(std::function<void()> payReward);
  /// Interstitial handler that logs. `restoreTimeScale` runs on AdOpened, AdClosed and AdError,
  /// `unlockSpeeds` on AdClosed first; the menu passes neither (log only).
  static platform::AdService::EventHandler interstitialHandler(
      std::function<void()> restoreTimeScale, std::function<void()> unlockSpeeds);
  /// Interstitial handler without log lines (sandbox, army editor).
  static platform::AdService::EventHandler silentInterstitialHandler(
      std::function<void()> restoreTimeScale, std::function<void()> unlockSpeeds);

  /// SetDelegates of a battle controller (campaign, Halloween, online): registers initialisation,
  /// interstitial (with restore and unlock) and rewarded (addGems twice) handlers, each bound to
  /// the controller through a Ref. C provides addGems(), timeScaleAfterPause,
  /// disableSpeedOptions(bool) and speedSetting.
  template <class C>
  static void SetDelegates(C& controller) {
    platform::AdService& ads = platform::AdService::instance();
    ads.setInitializationHandler(&AdFlow::onInitialized);
    const platform::Ref<C> self(&controller);
    ads.setInterstitialHandler(interstitialHandler(
        [self] {
          if (C* c = self.get()) platform::Time::timeScale = c->timeScaleAfterPause;
        },
        [self] {
          if (C* c = self.get()) {
            c->disableSpeedOptions(false);
            if (platform::ui::Dropdown* speed = c->speedSetting.get()) speed->hide();
          }
        }));
    ads.setRewardedHandler(rewardedHandler([self] {
      if (C* c = self.get()) {
        c->addGems();
        c->addGems();
      }
    }));
  }

  /// The line logged when no rewarded ad can be shown.
  static constexpr const char* kNotCached = "[Vantrel] Rewarded ad has not been cached.";
};

}  // namespace game

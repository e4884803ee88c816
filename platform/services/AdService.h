#pragma once
// The advertising service the game calls: privacy flags, one handler per kind, initialise with a
// result delivered later, loaded checks and shows. Handlers run on the main thread between frames.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

/// Kind of an ad event, with the numeric values the SDKs use.
enum class AdEvent { AdError = -1, AdOpened = 1001, AdClosed = 1002, AdReward = 2001 };

/// Member name of an event ("AdReward"), as log lines print it.
const char* adEventName(AdEvent event);

/// Error record carried by every event and initialisation result, also when nothing failed.
struct AdServiceError {
  int code = 0;
  std::string message;
  /// Text form used in log lines.
  std::string toString() const;
};

/// What the game draws while an ad it has to show itself plays (the built-in house ads; an SDK
/// draws its own).
struct AdPanelState {
  bool rewarded = false;
  float remainingSeconds = 0.0f;  ///< of the countdown
  bool canClose = false;          ///< the countdown has ended
};

/// The advertising service.
class AdService {
 public:
  using InitHandler = std::function<void(bool success, const AdServiceError&)>;
  using EventHandler = std::function<void(AdEvent, const AdServiceError&)>;

  virtual ~AdService() = default;

  /// The process-wide service (built-in house ads unless another one was installed).
  static AdService& instance();
  /// Replaces the process-wide service (tests, other backends).
  static void install(std::unique_ptr<AdService> service);

  virtual void setGdprConsent(bool consent) = 0;
  virtual void setCoppaUnderAge(bool underAge) = 0;
  virtual void setCcpaDoNotSell(bool doNotSell) = 0;
  /// Each setter replaces the handler of its kind; it stays until replaced.
  virtual void setInitializationHandler(InitHandler handler) = 0;
  virtual void setInterstitialHandler(EventHandler handler) = 0;
  virtual void setRewardedHandler(EventHandler handler) = 0;
  /// Starts loading ads; the outcome arrives later through the initialisation handler.
  virtual void initialize() = 0;
  virtual bool isRewardedAdLoaded() const = 0;
  virtual void showRewardedAd() = 0;
  virtual bool isInterstitialAdLoaded() const = 0;
  virtual void showInterstitialAd() = 0;
  /// Advances the service's own clock by real seconds (ads run in real time, also while the game
  /// is paused).
  virtual void tick(float realSeconds) = 0;
  /// The panel to draw over everything, while an ad that needs one plays.
  virtual std::optional<AdPanelState> panel() const { return std::nullopt; }
};

}  // namespace platform

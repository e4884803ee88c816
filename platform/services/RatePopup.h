#pragma once
// The rate-this-game popup: shown when its own conditions are met (days since the first start,
// launches, not again once the player rated or declined), or at once when asked. Its state lives in
// keys of its own in the key-value store.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// The rate popup.
class RatePopup {
 public:
  virtual ~RatePopup() = default;

  /// The process-wide popup (the game's own unless another was installed).
  static RatePopup& instance();
  /// Replaces the process-wide popup (tests).
  static void install(std::unique_ptr<RatePopup> popup);

  /// Shows the popup only when its display conditions are met.
  virtual void showIfDue() = 0;
  /// Shows the popup at once.
  virtual void showNow() = 0;
};

/// When the game's popup asks, and where "Rate now" leads.
struct RatePopupConfig {
  int daysUntilPrompt = 3;      ///< days after the first start before the first prompt
  int launchesUntilPrompt = 5;  ///< launches of the game before the first prompt
  int daysAfterLater = 2;       ///< days "Later" puts the next prompt off
  std::string storePage = "https://ironfield.example.org/rate";
  /// Seconds since 1970 now (settable in tests).
  std::function<std::int64_t()> now;
};

/// The game's own popup: a dialog with "Rate now", "Later" and "No thanks".
class LocalRatePopup : public RatePopup {
 public:
  explicit LocalRatePopup(RatePopupConfig config = {});
  ~LocalRatePopup() override;

  void showIfDue() override;
  void showNow() override;

  /// Answers of its dialog, left to right.
  static constexpr int kRate = 0;
  static constexpr int kLater = 1;
  static constexpr int kNever = 2;

  /// Its keys in the store.
  static constexpr const char* kFirstShow = "FirstShow";            ///< 1 once rated or declined
  static constexpr const char* kNrOfSessions = "NrOfSessions";      ///< launches counted
  static constexpr const char* kNrOfEvents = "NrOfEvents";          ///< times the popup was shown
  static constexpr const char* kTimeSinceStart = "TimeSinceStart";  ///< first start, s since 1970
  static constexpr const char* kTimeSinceOpen = "TimeSinceOpen";    ///< last "Later", s since 1970

  /// Whether the conditions are met now (counts this run's launch first).
  bool isDue();
  /// Id of its open dialog (ServiceDialogs), 0 when none.
  int dialog() const { return dialog_; }

 private:
  void countLaunch();
  void answered(int answer);

  RatePopupConfig config_;
  bool launchCounted_ = false;
  int dialog_ = 0;
};

}  // namespace platform

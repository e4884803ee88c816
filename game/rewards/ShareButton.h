#pragma once
// The share button: shares a short invitation through the share sheet and pays 15 gems for every
// share that reports back, at most three shares a run; the button hides itself after the second.

#include <string>

#include "platform/core/Component.h"

namespace game {

/// Shares the game for gems.
class ShareButton : public platform::Behaviour {
 public:
  /// The game's store page, shared with the invitation (a setting of the scene).
  std::string link = "https://ironfield.example.org/";

  template <class V>
  void visit(V& v) {
    v("link", link);
  }

  /// Hides the button's object once two shares have been started this run.
  void checkRewardedShare();
  /// The button: shares while at most two shares were started, and counts the press.
  void Share();
  /// Opens the share sheet with the invitation.
  void AndShare();
  /// "playerGems" += 15 (the share sheet's callback, whatever its result).
  static void reward();

  static constexpr int kRewardGems = 15;
  static constexpr const char* kSubject = "Awesome Game!";
  static constexpr const char* kText = "Play now!";

 protected:
  void start() override;
};

}  // namespace game

#pragma once
// The rating reward: the rate button opens the rate popup and pays 250 gems, once per stored data.
// RatedButtonView hides the button once that reward is taken.

#include "platform/core/Component.h"

namespace game {

/// The rate button's call (the menu's ForceShowPopup).
struct RateReward {
  RateReward() = delete;

  /// Pays the rating reward and opens the rate popup, unless the reward was paid before.
  static void ForceShowPopup();

  static constexpr int kRewardGems = 250;
};

/// Hides the rate button once the rating reward has been paid.
class RatedButtonView : public platform::Behaviour {
 public:
  template <class V>
  void visit(V&) {}

  /// When "playerRewardReview" is stored: `rated` := true and the button's object hides.
  void checkRewarded();

 protected:
  void start() override;
};

}  // namespace game

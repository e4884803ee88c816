#pragma once
// Keeps a running total of the daily rewards claimed ("MY_REWARD_KEY"), listening to the
// claim-prize event while it is enabled.

#include "platform/core/Component.h"

namespace game {

/// Adds every claimed daily reward to a stored total.
class IntegrationDailyRewards : public platform::Behaviour {
 public:
  template <class V>
  void visit(V&) {}

  /// Logs the day's unit name and count and adds the count to "MY_REWARD_KEY", saved at once.
  void OnClaimPrizeDailyRewards(int day);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  int subscription_ = 0;
};

}  // namespace game

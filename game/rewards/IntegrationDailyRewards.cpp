#include "game/rewards/IntegrationDailyRewards.h"

#include <spdlog/spdlog.h>

#include "game/data/StoreKeys.h"
#include "platform/services/DailyRewardsService.h"
#include "platform/store/PrefsStore.h"

namespace game {

void IntegrationDailyRewards::onEnable() {
  subscription_ = platform::DailyRewardsService::instance().subscribeClaimPrize(
      [this](int day) { OnClaimPrizeDailyRewards(day); });
}

void IntegrationDailyRewards::onDisable() {
  platform::DailyRewardsService::instance().unsubscribeClaimPrize(subscription_);
  subscription_ = 0;
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
  const platform::DailyReward reward = platform::DailyRewardsService::instance().rewardOf(day);
  spdlog::info("{}", reward.unit);
  spdlog::info("{}", reward.count);
  platform::PrefsStore& store = platform::PrefsStore::instance();
  store.setInt(StoreKeys::kMyRewardKey, store.getInt(StoreKeys::kMyRewardKey) + reward.count);
  store.save();
}

}  // namespace game

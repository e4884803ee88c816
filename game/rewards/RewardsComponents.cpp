#include "game/rewards/RewardsComponents.h"

#include "game/rewards/DailyRewardsPanel.h"
#include "game/rewards/IntegrationDailyRewards.h"
#include "game/rewards/PotionCounter.h"
#include "game/rewards/PotionShopOnline.h"
#include "game/rewards/ProcessDeepLinkMngr.h"
#include "game/rewards/RateReward.h"
#include "game/rewards/ServiceDialogView.h"
#include "game/rewards/ShareButton.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

void registerRewardsComponents() {
  auto& registry = platform::ComponentRegistry::instance();
  registry.add<PotionShopOnline>("PotionShopOnline")
      .operation("buy10atk", &PotionShopOnline::buy10atk)
      .operation("buy100atk", &PotionShopOnline::buy100atk)
      .operation("buy10def", &PotionShopOnline::buy10def)
      .operation("buy100def", &PotionShopOnline::buy100def)
      .operation("BuyProductID", &PotionShopOnline::BuyProductID)
      .operation("watchAnAdToGetPotion", &PotionShopOnline::watchAnAdToGetPotion)
      .operation("openShop", &PotionShopOnline::openShop)
      .operation("closeShop", &PotionShopOnline::closeShop)
      .operation("getPrices", &PotionShopOnline::getPrices);
  registry.add<PotionCounter>("PotionCounter").operation("refresh", &PotionCounter::refresh);
  registry.add<ServiceDialogView>("ServiceDialogView");
  registry.add<ShareButton>("ShareButton")
      .operation("Share", &ShareButton::Share)
      .operation("checkRewardedShare", &ShareButton::checkRewardedShare);
  registry.add<RatedButtonView>("RatedButtonView")
      .operation("checkRewarded", &RatedButtonView::checkRewarded);
  registry.add<DailyRewardsPanel>("DailyRewardsPanel")
      .operation("claim", &DailyRewardsPanel::claim)
      .operation("open", &DailyRewardsPanel::open)
      .operation("close", &DailyRewardsPanel::close)
      .operation("closeRewardBox", &DailyRewardsPanel::closeRewardBox);
  registry.add<IntegrationDailyRewards>("IntegrationDailyRewards");
  registry.add<ProcessDeepLinkMngr>("ProcessDeepLinkMngr")
      .operation("onDeepLinkActivated", &ProcessDeepLinkMngr::onDeepLinkActivated);
}

}  // namespace game

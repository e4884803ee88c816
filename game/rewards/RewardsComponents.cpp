#include "game/rewards/RewardsComponents.h"

#include "game/rewards/PotionCounter.h"
#include "game/rewards/PotionShopOnline.h"
#include "game/rewards/ServiceDialogView.h"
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
}

}  // namespace game

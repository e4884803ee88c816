#include "game/menu/MenuComponents.h"

#include "game/menu/BackToMenu.h"
#include "game/menu/GoToHome.h"
#include "game/menu/Menu.h"
#include "game/menu/PlayerGems.h"
#include "game/menu/ShopPreview.h"
#include "game/menu/TroopSelector.h"
#include "game/menu/animateBackgroundMenu.h"
#include "game/rewards/RewardsComponents.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

void registerMenuComponents() {
  // The menu scene holds the rate, share and daily-reward pieces.
  registerRewardsComponents();
  auto& registry = platform::ComponentRegistry::instance();
  registry.add<Menu>("Menu")
      .operation("openCampaign", &Menu::openCampaign)
      .operation("back", &Menu::back)
      .operation("changePage", &Menu::changePage)
      .operation("openLevel", &Menu::openLevel)
      .operation("openHalloweenCastle", &Menu::openHalloweenCastle)
      .operation("creditsOpen", &Menu::creditsOpen)
      .operation("closeCredits", &Menu::closeCredits)
      .operation("options", &Menu::options)
      .operation("closeOptions", &Menu::closeOptions)
      .operation("howToPlayOpen", &Menu::howToPlayOpen)
      .operation("closeHowToPlay", &Menu::closeHowToPlay)
      .operation("openTroops", &Menu::openTroops)
      .operation("backTroops", &Menu::backTroops)
      .operation("selectEditTroop", &Menu::selectEditTroop)
      .operation("buyTroopSelectedLevelUP", &Menu::buyTroopSelectedLevelUP)
      .operation("GetPlayerGems", &Menu::GetPlayerGems)
      .operation("GetPlayerInfo", &Menu::GetPlayerInfo)
      .operation("checkRewardIsAvailable", &Menu::checkRewardIsAvailable)
      .operation("whatchRewarded", &Menu::whatchRewarded)
      .operation("ForceShowPopup", &Menu::ForceShowPopup);
  registry.add<TroopSelector>("TroopSelector").operation("Select", &TroopSelector::Select);
  registry.add<BackToMenu>("BackToMenu").operation("back", &BackToMenu::back);
  registry.add<GoToHome>("GoToHome").operation("GoToHomeClick", &GoToHome::GoToHomeClick);
  registry.add<animateBackgroundMenu>("animateBackgroundMenu");
  registry.add<PlayerGems>("PlayerGems").operation("GetPlayerGems", &PlayerGems::GetPlayerGems);
  registry.add<ShopPreview>("ShopPreview");
}

}  // namespace game

#include "game/online/OnlineComponents.h"

#include "game/online/ArmyListPager.h"
#include "game/online/CharacterPlacementOnline.h"
#include "game/online/CreateArmyPlacer.h"
#include "game/online/EnemyArmyOnline.h"
#include "game/online/GetArmysPublished.h"
#include "game/online/GetPlayerStats.h"
#include "game/online/LoginOnline.h"
#include "game/online/MenuOnline.h"
#include "game/online/VerticalArmyCell.h"
#include "game/placement/PlacementComponents.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

void registerOnlineComponents() {
  auto& registry = platform::ComponentRegistry::instance();
  registry.add<LoginOnline>("LoginOnline")
      .operation("RegisteSwitchClick", &LoginOnline::RegisteSwitchClick)
      .operation("LoginSwitchClick", &LoginOnline::LoginSwitchClick)
      .operation("RegisterSingInClick", &LoginOnline::RegisterSingInClick)
      .operation("LogInClick", &LoginOnline::LogInClick)
      .operation("ResetPassClick", &LoginOnline::ResetPassClick)
      .operation("SingInAnonimousClick", &LoginOnline::SingInAnonimousClick)
      .operation("SignOutClick", &LoginOnline::SignOutClick);
  registry.add<GetArmysPublished>("GetArmysPublished")
      .operation("GetMyCollections", &GetArmysPublished::GetMyCollections)
      .operation("getMyArmyDocAsync", &GetArmysPublished::getMyArmyDocAsync)
      .operation("createArmy", &GetArmysPublished::createArmy)
      .operation("recolectDefenses", &GetArmysPublished::recolectDefenses);
  registry.add<ArmyListPager>("ArmyListPager")
      .operation("pageUp", &ArmyListPager::pageUp)
      .operation("pageDown", &ArmyListPager::pageDown);
  registry.add<VerticalArmyCell>("VerticalArmyCell")
      .operation("battleTo", &VerticalArmyCell::battleTo);
  registry.add<GetPlayerStats>("GetPlayerStats")
      .operation("GetPlayerInfo", &GetPlayerStats::GetPlayerInfo)
      .operation("checkPotions", &GetPlayerStats::checkPotions);
  addSandboxOperations(registry.add<CreateArmyPlacer>("CreateArmyPlacer"))
      .operation("spawnMyArmy", &CreateArmyPlacer::spawnMyArmy)
      .operation("SaveFillPlayerArrayArmy", &CreateArmyPlacer::SaveFillPlayerArrayArmy)
      .operation("WritePlayerArmyLocal", &CreateArmyPlacer::WritePlayerArmyLocal)
      .operation("CreateArmyOnline", &CreateArmyPlacer::CreateArmyOnline)
      .operation("WriteCloudArmy", &CreateArmyPlacer::WriteCloudArmy);
  using Online = CharacterPlacementOnline;
  addCampaignOperations(registry.add<Online>("CharacterPlacementOnline"))
      .operation("defeatGame", &Online::defeatGame)
      .operation("CheckPotionsAvailables", &Online::CheckPotionsAvailables)
      .operation("enablePotions", &Online::enablePotions)
      .operation("atkPotionButtonClicked", &Online::atkPotionButtonClicked)
      .operation("defPotionButtonClicked", &Online::defPotionButtonClicked)
      .operation("atkPotion", &Online::atkPotion)
      .operation("defPotion", &Online::defPotion)
      .operation("cloudWriteWinDefense", &Online::cloudWriteWinDefense)
      .operation("cloudWriteLostDefense", &Online::cloudWriteLostDefense)
      .operation("writeCloudPotions", &Online::writeCloudPotions);
  registry.add<EnemyArmyOnline>("EnemyArmyOnline")
      .operation("startEnemies", &EnemyArmyOnline::startEnemies);
  MenuOnline::install();
}

}  // namespace game

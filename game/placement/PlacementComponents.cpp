#include "game/placement/PlacementComponents.h"

#include "game/placement/BattleStatsView.h"
#include "game/placement/CharacterPlacement.h"
#include "game/placement/CharacterSelector.h"
#include "game/placement/ClickSound.h"
#include "game/placement/DropDownController.h"
#include "game/placement/ReplaySaver.h"
#include "game/placement/SandBoxPlacement.h"
#include "game/placement/SceneLink.h"
#include "game/placement/StateSound.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

namespace {

// The campaign controller's operations, for it and its variants.
template <class T>
void addCampaignOperations(platform::ComponentTypeBuilder<T> type) {
  type.operation("createBorder", &CharacterPlacement::createBorder)
      .operation("initializeGrid", &CharacterPlacement::initializeGrid)
      .operation("showGrid", &CharacterPlacement::showGrid)
      .operation("erasingMode", &CharacterPlacement::erasingMode)
      .operation("changeDemo", &CharacterPlacement::changeDemo)
      .operation("clear", &CharacterPlacement::clear)
      .operation("selectTroop", &CharacterPlacement::selectTroop)
      .operation("switchPanelContent", &CharacterPlacement::switchPanelContent)
      .operation("setStats", &CharacterPlacement::setStats)
      .operation("showHideLeftPanel", &CharacterPlacement::showHideLeftPanel)
      .operation("GetTroopsLevels", &CharacterPlacement::GetTroopsLevels)
      .operation("CountRemeningKnight", &CharacterPlacement::CountRemeningKnight)
      .operation("CountRemeningEnemys", &CharacterPlacement::CountRemeningEnemys)
      .operation("removedBugedTroop", &CharacterPlacement::removedBugedTroop)
      .operation("startBattle", &CharacterPlacement::startBattle)
      .operation("BattleStatus", &CharacterPlacement::BattleStatus)
      .operation("winGame", &CharacterPlacement::winGame)
      .operation("endGame", &CharacterPlacement::endGame)
      .operation("setSpeed", &CharacterPlacement::setSpeed)
      .operation("enableSpeedOptions", &CharacterPlacement::enableSpeedOptions)
      .operation("disableSpeedOptions", &CharacterPlacement::disableSpeedOptions)
      .operation("nextLevel", &CharacterPlacement::nextLevel)
      .operation("reloadScene", &CharacterPlacement::reloadScene)
      .operation("menu", &CharacterPlacement::menu)
      .operation("SetDelegates", &CharacterPlacement::SetDelegates)
      .operation("InitializeSdk", &CharacterPlacement::InitializeSdk)
      .operation("checkRewardIsAvailable", &CharacterPlacement::checkRewardIsAvailable)
      .operation("whatchRewarded", &CharacterPlacement::whatchRewarded)
      .operation("addGems", &CharacterPlacement::addGems);
}

}  // namespace

void registerPlacementComponents() {
  auto& registry = platform::ComponentRegistry::instance();
  addCampaignOperations(registry.add<CharacterPlacement>("CharacterPlacement"));
  addCampaignOperations(registry.add<CharacterPlacementHalloween>("CharacterPlacementHalloween"));
  addSandboxOperations(registry.add<SandBoxPlacement>("SandBoxPlacement"));
  registry.add<CharacterSelector>("CharacterSelector")
      .operation("Select", &CharacterSelector::Select);
  registry.add<CharacterSelectorSand>("CharacterSelectorSand")
      .operation("Select", &CharacterSelectorSand::Select);
  registry.add<DropDownController>("DropDownController");
  registry.add<SceneLink>("SceneLink").operation("open", &SceneLink::open);
  registry.add<StateSound>("StateSound");
  registry.add<ReplaySaver>("ReplaySaver").operation("saveReplay", &ReplaySaver::saveReplay);
  registry.add<BattleStatsView>("BattleStatsView")
      .operation("show", &BattleStatsView::show)
      .operation("hide", &BattleStatsView::hide);
  registry.add<ClickSound>("ClickSound");
}

}  // namespace game

#pragma once
// Registration entry point of the placement module, and the campaign's and the sandbox's
// operations for the controllers built on them.

#include "game/placement/CharacterPlacement.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

/// The operations scene controls call on the sandbox controller or one built on it; each is looked
/// up on `T`, so a controller that redefines one gets its own.
template <class T>
platform::ComponentTypeBuilder<T> addSandboxOperations(platform::ComponentTypeBuilder<T> type) {
  type.operation("initializeGrid", &T::initializeGrid)
      .operation("showGrid", &T::showGrid)
      .operation("toggleArmy", &T::toggleArmy)
      .operation("clearGrid", &T::clearGrid)
      .operation("fillGridWithArray", &T::fillGridWithArray)
      .operation("fillGrid", &T::fillGrid)
      .operation("erasingMode", &T::erasingMode)
      .operation("clear", &T::clear)
      .operation("selectTroop", &T::selectTroop)
      .operation("switchPanelContent", &T::switchPanelContent)
      .operation("setStats", &T::setStats)
      .operation("showHideLeftPanel", &T::showHideLeftPanel)
      .operation("GetTroopsLevels", &T::GetTroopsLevels)
      .operation("CountRemeningKnight", &T::CountRemeningKnight)
      .operation("CountRemeningEnemys", &T::CountRemeningEnemys)
      .operation("removedBugedTroop", &T::removedBugedTroop)
      .operation("startBattle", &T::startBattle)
      .operation("BattleStatus", &T::BattleStatus)
      .operation("winGame", &T::winGame)
      .operation("endGame", &T::endGame)
      .operation("setSpeed", &T::setSpeed)
      .operation("enableSpeedOptions", &T::enableSpeedOptions)
      .operation("disableSpeedOptions", &T::disableSpeedOptions)
      .operation("reloadScene", &T::reloadScene)
      .operation("menu", &T::menu)
      .operation("SetDelegates", &T::SetDelegates)
      .operation("InitializeSdk", &T::InitializeSdk);
  return type;
}

/// Registers CharacterPlacement (with the operations scene controls call), CharacterSelector,
/// DropDownController, SceneLink, StateSound and ClickSound, and the UI properties the panel clips
/// animate ("CanvasGroup.alpha", "RectTransform.anchoredPosition.x/y") unless the UI module has
/// them.
/// Safe to call more than once.
void registerPlacementComponents();

/// The campaign controller's operations (but its demo character's), for it and its variants.
template <class T>
platform::ComponentTypeBuilder<T> addCampaignOperations(platform::ComponentTypeBuilder<T> type) {
  return type.operation("createBorder", &CharacterPlacement::createBorder)
      .operation("initializeGrid", &CharacterPlacement::initializeGrid)
      .operation("showGrid", &CharacterPlacement::showGrid)
      .operation("erasingMode", &CharacterPlacement::erasingMode)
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

}  // namespace game

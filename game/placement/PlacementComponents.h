#pragma once
// Registration entry point of the placement module, and the sandbox's operations for the
// controllers built on it.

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

}  // namespace game

/*
 * Enters the placement module's component types in the shared component registry, each under a
 * string name, and attaches the methods that can be called on it by string. The campaign and
 * sandbox controllers get their long operation lists from templates in the header, while the small
 * components name theirs here or have none.
 */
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

namespace game {

void registerPlacementComponents() {
  auto& registry = platform::ComponentRegistry::instance();
  addCampaignOperations(registry.add<CharacterPlacement>("CharacterPlacement"))
      .operation("changeDemo", &CharacterPlacement::changeDemo);
  // changeDemo is added apart because addCampaignOperations leaves it out. The variant binds
  // CharacterPlacement's own member pointers, so a redefinition in it is reached only where the
  // method is virtual.
  addCampaignOperations(registry.add<CharacterPlacementHalloween>("CharacterPlacementHalloween"))
      .operation("changeDemo", &CharacterPlacement::changeDemo);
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

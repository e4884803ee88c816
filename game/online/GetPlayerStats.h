#pragma once
// The statistics panel of the armies screen: the player's name, defense record, roster totals,
// kill counters and potions, refreshed on timers. It also stores the army level, attack and health
// that the opponent query and publishing use.

#include <vector>

#include "game/data/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game {

/// The statistics panel.
class GetPlayerStats : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Text> UserName;
  platform::Ref<platform::ui::Text> ArmyLevel;
  platform::Ref<platform::ui::Text> DefensesWin;
  platform::Ref<platform::ui::Text> AttacksWin;
  platform::Ref<platform::ui::Text> ArmyDef;
  platform::Ref<platform::ui::Text> ArmyAtk;
  platform::Ref<platform::ui::Text> EnemysKilled;
  platform::Ref<platform::ui::Text> AlliatesDied;
  platform::Ref<platform::ui::Text> atkPotions;
  platform::Ref<platform::ui::Text> defPotions;
  /// The roster, in the order every scene uses.
  std::vector<Troop> troops;

  template <class V>
  void visit(V& v) {
    v("UserName", UserName);
    v("ArmyLevel", ArmyLevel);
    v("DefensesWin", DefensesWin);
    v("AttacksWin", AttacksWin);
    v("ArmyDef", ArmyDef);
    v("ArmyAtk", ArmyAtk);
    v("EnemysKilled", EnemysKilled);
    v("AlliatesDied", AlliatesDied);
    v("atkPotions", atkPotions);
    v("defPotions", defPotions);
    v("troops", troops);
  }

  /// Refreshes the texts and stores "armyLevel", "armyAttack" and "armyHealth".
  void GetPlayerInfo();
  /// Shows the stored potions once the store holds "atkPotions".
  void checkPotions();
  /// Loads every troop's level from the store.
  void GetTroopsLevels();
  static float calculatePowerwitLevel(float Power, int Level);
  static float calculateSpeedwitLevel(float Power, int Level);

 protected:
  void start() override;
};

}  // namespace game

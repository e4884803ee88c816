#pragma once
// One row of the opponent list: the army's name, level, record, statistics and gem value as shown,
// the owner's account id, troop levels and army array; its attack button hands the army to the
// online attack.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game {

/// A row of the opponent list.
class VerticalArmyCell : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Text> UserNameCell;
  platform::Ref<platform::ui::Text> ArmyLevelCell;
  platform::Ref<platform::ui::Text> DefensesWinCell;
  platform::Ref<platform::ui::Text> AttacksWinCell;
  platform::Ref<platform::ui::Text> ArmyDefCell;
  platform::Ref<platform::ui::Text> ArmyAtkCell;
  platform::Ref<platform::ui::Text> GemsWinCell;
  /// The army document's "uid".
  std::string uidUser;
  /// The document's "TroopsLevels".
  std::vector<std::int64_t> TroopsLevels;
  /// The document's "ArmyArray".
  std::vector<std::int64_t> EnemyArmy;

  template <class V>
  void visit(V& v) {
    v("UserNameCell", UserNameCell);
    v("ArmyLevelCell", ArmyLevelCell);
    v("DefensesWinCell", DefensesWinCell);
    v("AttacksWinCell", AttacksWinCell);
    v("ArmyDefCell", ArmyDefCell);
    v("ArmyAtkCell", ArmyAtkCell);
    v("GemsWinCell", GemsWinCell);
    v("uidUser", uidUser);
    v("TroopsLevels", TroopsLevels);
    v("EnemyArmy", EnemyArmy);
  }

  /// Fills LoadOnlineArmy from this row and loads "OnlineBattle".
  void battleTo();
};

}  // namespace game

#pragma once
// The opponent chosen in the opponent list, handed to the online attack: the row's texts as shown,
// the army document's id, its owner's troop levels and its army array. The values stay until
// another row is chosen (or the game ends).

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// The static hand-over record of the chosen opponent.
struct LoadOnlineArmy {
  LoadOnlineArmy() = delete;

  static inline std::string UserName;
  /// The row's whole army-level text ("Army LvL. 25").
  static inline std::string ArmyLevel;
  /// The part of "Defense Win: 2" after the colon (" 2").
  static inline std::string DefensesWin;
  /// The part of "Defense Lost: 0" after the colon (" 0").
  static inline std::string AttacksWin;
  static inline std::string ArmyDef;
  static inline std::string ArmyAtk;
  /// "+" followed by the army's gem value.
  static inline std::string GemsWin;
  /// The army document's id (its owner's account id).
  static inline std::string uidUser;
  /// The owner's troop levels, in roster order.
  static inline std::vector<std::int64_t> TroopsEnemyLevels;
  /// The owner's army array.
  static inline std::vector<std::int64_t> EnemyArmy;

  /// Forgets the chosen opponent (tests).
  static void reset() {
    UserName.clear();
    ArmyLevel.clear();
    DefensesWin.clear();
    AttacksWin.clear();
    ArmyDef.clear();
    ArmyAtk.clear();
    GemsWin.clear();
    uidUser.clear();
    TroopsEnemyLevels.clear();
    EnemyArmy.clear();
  }
};

}  // namespace game

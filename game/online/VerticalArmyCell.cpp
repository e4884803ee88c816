#include "game/online/VerticalArmyCell.h"

#include "game/online/LoadOnlineArmy.h"
#include "platform/core/SceneManager.h"

namespace game {

namespace {

std::string textOf(const platform::Ref<platform::ui::Text>& text) {
  const platform::ui::Text* t = text.get();
  return t ? t->text : std::string();
}

// The part of "Defense Win: 4" after its colon, leading space kept.
std::string afterColon(const std::string& text) {
  const size_t colon = text.find(':');
  return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

}  // namespace

void VerticalArmyCell::battleTo() {
  LoadOnlineArmy::UserName = textOf(UserNameCell);
  LoadOnlineArmy::ArmyLevel = textOf(ArmyLevelCell);
  LoadOnlineArmy::DefensesWin = afterColon(textOf(DefensesWinCell));
  LoadOnlineArmy::AttacksWin = afterColon(textOf(AttacksWinCell));
  LoadOnlineArmy::ArmyDef = textOf(ArmyDefCell);
  LoadOnlineArmy::ArmyAtk = textOf(ArmyAtkCell);
  LoadOnlineArmy::GemsWin = textOf(GemsWinCell);
  LoadOnlineArmy::uidUser = uidUser;
  LoadOnlineArmy::TroopsEnemyLevels = TroopsLevels;
  LoadOnlineArmy::EnemyArmy = EnemyArmy;
  platform::SceneManager::instance().loadScene("OnlineBattle");
}

}  // namespace game

#include "game/menu/MenuText.h"

#include "game/data/LevelScaling.h"

namespace game::MenuText {

std::string buyLevelCaption(int level, int price) {
  return "Unlock Level " + std::to_string(level + 1) + " \n " + std::to_string(price) + " Gems";
}

std::string playerInformation(int armyLevel, float totalHealth, float totalAttack,
                              int enemiesKilled, int alliesDied) {
  return "Player Information: \n\n\t-Army Level: " + std::to_string(armyLevel) +
         " \n\t-Army Total Health: " + LevelScaling::text(totalHealth) +
         " \n\t-Army Total Attack: " + LevelScaling::text(totalAttack) +
         " \n\n\n\t\t-Total Enemies Killed: " + std::to_string(enemiesKilled) +
         " \n\t\t-Total Aliates Died: " + std::to_string(alliesDied);
}

}  // namespace game::MenuText

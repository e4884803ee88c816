#include "game/menu/MenuText.h"

#include <cstdio>

namespace game::MenuText {

std::string floatText(float value) {
  // Seven significant digits hold every float the scaling rounds to, without a trailing ".0".
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

std::string buyLevelCaption(int level, int price) {
  return "Unlock Level " + std::to_string(level + 1) + " \n " + std::to_string(price) + " Gems";
}

std::string playerInformation(int armyLevel, float totalHealth, float totalAttack,
                              int enemiesKilled, int alliesDied) {
  return "Player Information: \n\n\t-Army Level: " + std::to_string(armyLevel) +
         " \n\t-Army Total Health: " + floatText(totalHealth) +
         " \n\t-Army Total Attack: " + floatText(totalAttack) +
         " \n\n\n\t\t-Total Enemies Killed: " + std::to_string(enemiesKilled) +
         " \n\t\t-Total Aliates Died: " + std::to_string(alliesDied);
}

}  // namespace game::MenuText

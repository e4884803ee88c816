#pragma once
// Text forms the menu shows: the buy button's caption and the player information.

#include <string>

namespace game::MenuText {

/// The buy button's caption: "Unlock Level <level + 1> \n <price> Gems".
std::string buyLevelCaption(int level, int price);

/// The player information of the how-to-play panel: army level, total health and attack (floats),
/// enemies killed and allies died.
std::string playerInformation(int armyLevel, float totalHealth, float totalAttack,
                              int enemiesKilled, int alliesDied);

}  // namespace game::MenuText

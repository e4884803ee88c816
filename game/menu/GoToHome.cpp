#include "game/menu/GoToHome.h"

#include "platform/core/SceneManager.h"

namespace game {

void GoToHome::GoToHomeClick() {
  platform::SceneManager::instance().loadScene("Menu");
}

}  // namespace game

#include "game/menu/BackToMenu.h"

#include "platform/core/SceneManager.h"
#include "platform/time/Scheduler.h"

namespace game {

void BackToMenu::back() {
  platform::startSequence(*this, goBack());
}

platform::Sequence BackToMenu::goBack() {
  if (platform::Animator* fade = transition.get()) fade->setTrigger("fade");
  co_await platform::wait(kFadeSeconds);
  platform::SceneManager::instance().loadScene(0);
}

}  // namespace game

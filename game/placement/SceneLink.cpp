#include "game/placement/SceneLink.h"

#include "game/data/CrossSceneInformation.h"
#include "platform/core/SceneManager.h"

namespace game {

void SceneLink::open() {
  if (levelToLoad >= 0) CrossSceneInformation::levelToLoad = levelToLoad;
  platform::SceneManager::instance().loadScene(scene);
}

}  // namespace game

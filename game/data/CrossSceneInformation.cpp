/*
 * Assigns each static hand-over field its declared initial value again.
 */
#include "game/data/CrossSceneInformation.h"

namespace game {

void CrossSceneInformation::reset() {
  openTroops = false;
  adsInitialized = true;
  rated = false;
  shared = 0;
  levelToLoad = 0;
  publishedArmy.clear();
}

}  // namespace game

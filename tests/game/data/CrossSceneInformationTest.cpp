#include "game/data/CrossSceneInformation.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(CrossSceneInformation, ResetRestoresTheStartOfRunValues) {
  CrossSceneInformation::openTroops = true;
  CrossSceneInformation::adsInitialized = false;
  CrossSceneInformation::rated = true;
  CrossSceneInformation::shared = 3;
  CrossSceneInformation::levelToLoad = 7;
  CrossSceneInformation::publishedArmy["DefeseWin"] = 2;

  CrossSceneInformation::reset();
  // Ads stay to be initialised until one initialisation has succeeded.
  EXPECT_TRUE(CrossSceneInformation::adsInitialized);
  EXPECT_FALSE(CrossSceneInformation::openTroops);
  EXPECT_FALSE(CrossSceneInformation::rated);
  EXPECT_EQ(CrossSceneInformation::shared, 0);
  EXPECT_EQ(CrossSceneInformation::levelToLoad, 0);
  EXPECT_TRUE(CrossSceneInformation::publishedArmy.empty());
}

}  // namespace
}  // namespace game

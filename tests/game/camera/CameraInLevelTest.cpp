// The camera rig and the settings menu inside a campaign level with its real placement controller.

#include <glm/geometric.hpp>

#include "game/camera/CamController.h"
#include "tests/game/placement/LevelFixture.h"

using namespace placement_test;
using game::CamController;

namespace {

class CameraInLevelTest : public LevelFixture {
 protected:
  Transform& camera() { return object("Camera Rig/Main Camera").transform(); }
  /// Holds "w" for `count` frames; returns how far the camera went.
  Vec3 holdForward(int count) {
    const Vec3 before = camera().position();
    feed.press("w");
    frames(count);
    feed.release("w");
    frame();
    return camera().position() - before;
  }
};

TEST_F(CameraInLevelTest, TheGridViewHoldsTheCameraAndTheSettingsMenuPausesTheLevel) {
  startLevel();
  waitForPanel();
  const float speed = CamController::movespeed;
  ASSERT_GT(speed, 0.0f) << "the level's settings menu set the camera speeds";
  // 30 frames of 1/60 s.
  EXPECT_NEAR(glm::length(holdForward(30)), speed * 0.5f, 1e-3f);

  const std::string gridButton = std::string(kButtons) + "Grid Button";
  clickUi(gridButton);
  ASSERT_TRUE(component<Animator>("Canvas/Grid View").getBool("show"));
  EXPECT_EQ(holdForward(30), Vec3(0.0f)) << "grid view open";
  clickUi(gridButton);
  EXPECT_NEAR(glm::length(holdForward(30)), speed * 0.5f, 1e-3f) << "grid view closed";

  clickUi("Settings/Settings button");
  EXPECT_EQ(Time::timeScale, 0.0f);
  const auto gameTime = Time::time;
  run(0.5f);
  EXPECT_EQ(Time::time, gameTime) << "the level stands still behind the menu";

  loadedScenes.clear();
  clickUi("Settings/Settings menu content/Window/Home button");
  frames(1);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"Menu"});
  EXPECT_EQ(Time::timeScale, 1.0f);
}

}  // namespace

// The camera rig and the settings menu inside a campaign level with its real placement controller.

#include <glm/geometric.hpp>

#include "game/camera/CamController.h"
#include "tests/game/placement/LevelFixture.h"

using namespace placement_test;
using game::CamController;

namespace {

// Plays a level through held keys and UI clicks, then checks the main camera, the clock and the
// requested scenes. Both tests start a level and wait for its panel before acting. One compares
// the camera's travel under a held key with the grid view open and closed, then pauses and leaves
// through the settings menu; the other measures the camera's distance to the surviving unit before
// and after a battle.
class CameraInLevelTest : public LevelFixture {
 protected:
  Transform& camera() { return object("Camera Rig/Main Camera").transform(); }
  /// Holds "w" for `count` frames; returns how far the camera went.
  Vec3 holdForward(int count) {
    const Vec3 before = camera().position();
    feed.press("w");
    frames(count);
    // The extra frame lets the release register before the position is read, so callers reckon
    // only with the `count` frames.
    feed.release("w");
    frame();
    return camera().position() - before;
  }
};

TEST_F(CameraInLevelTest, TheGridViewHoldsTheCameraAndTheSettingsMenuPausesTheLevel) {
  startLevel();
  waitForPanel();
  // Read from the level, not set here, so expected distances follow it: at speed 6, 30 frames give
  // 6 × 0.5 = 3 units.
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
  // Sampled after the pause, so the half second run next must add exactly nothing.
  const auto gameTime = Time::time;
  run(0.5f);
  EXPECT_EQ(Time::time, gameTime) << "the level stands still behind the menu";

  // Drops earlier loads so the list holds only what the Home button causes.
  loadedScenes.clear();
  clickUi("Settings/Settings menu content/Window/Home button");
  frames(1);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"Menu"});
  // The time scale is global, so a leftover 0 would carry over into the next scene.
  EXPECT_EQ(Time::timeScale, 1.0f);
}

}  // namespace

TEST_F(CameraInLevelTest, AfterTheLastBlowTheCameraGlidesToTheSurvivorsBeforeTheEndPanelOpens) {
  // An empty enemy formation: the one placed unit wins at once and is the survivor.
  for (game::EnemyArmyLevel& level : data->levels)
    level.units.assign(static_cast<size_t>(level.gridSize * level.gridSize), {});
  startLevel(0);
  waitForPanel();
  GameObject* survivor = placeAt({15, 0, 1});
  ASSERT_TRUE(survivor);
  const Vec3 forward = camera().forward();
  // Taken before the battle, as the reference for the glide.
  const float before = glm::length(camera().position() - survivor->transform().position());
  startBattle();
  ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 1.0f));
  ASSERT_EQ(endState(), "Victory");
  Transform& panel = object("Canvas/End Panel").transform();
  run(0.3f);
  EXPECT_LT(panel.localScale.x, 0.05f) << "the panel waits while the camera moves";
  run(1.0f);
  EXPECT_NEAR(panel.localScale.x, 1.0f, 1e-3f) << "then it is open";
  const float after = glm::length(camera().position() - survivor->transform().position());
  EXPECT_LT(after, before - 5.0f) << "nearer the survivor";
  EXPECT_LT(glm::length(camera().forward() - forward), 1e-4f) << "looking the same way";
  // The win at level 0 stored 1, and the glide leaves that value alone.
  EXPECT_EQ(prefs().getInt("level"), 1) << "the outcome stands as it was";
}

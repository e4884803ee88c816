// The camera rig and the settings menu as every campaign level scene carries them: the objects are
// taken from the generated Desert scene; the rest of the level is left out but for a stand-in of
// its placement controller.

#include <fstream>

#include "game/camera/CamJoystick.h"
#include "game/camera/TouchLayout.h"
#include "game/data/StoreKeys.h"
#include "tests/game/camera/CameraFixture.h"

using namespace camera_test;
using game::CamController;
using game::CamJoystick;
namespace keys = game::StoreKeys;

namespace {

class LevelRigTest : public CameraFixture {
 protected:
  /// Loads the level's camera rig and settings menu, with the joystick when `touch` is set.
  void loadLevelRig(bool touch) {
    const auto file = Resources::instance().find("Desert", ".scene.json");
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    const Json level = Json::parse(in);
    Json document{{"objects", Json::array()}};
    for (const Json& o : level["objects"]) {
      if (o["name"] == "Camera Rig" || o["name"] == "Settings") document["objects"].push_back(o);
    }
    ASSERT_EQ(document["objects"].size(), 2u);
    // The end panel the camera watches at the end of a battle.
    document["objects"].push_back(Json::parse(
        R"({ "name": "Canvas", "children": [ { "name": "End Panel", "components": [
             { "type": "Animator" } ] } ] })"));
    // The level's controller as the camera sees it, its troop panel out of the way.
    document["objects"].push_back(Json::parse(
        R"({ "name": "Troop Panel", "active": false, "components": [ { "type": "Animator" } ] })"));
    document["objects"].push_back(Json::parse(R"({ "name": "Placement", "components": [
        { "type": "CharacterPlacement", "leftPanelAnimator": "Troop Panel" } ] })"));
    if (touch) game::addCamJoystick(document);
    scene = SceneFile::buildScene("Desert", document, file.string());
  }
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

TEST_F(LevelRigTest, KeysMoveTheCameraAtTheStoredSpeedAlsoWhileTheMenuPausesTheGame) {
  loadLevelRig(false);
  frame();
  const float speed = prefs().getFloat(keys::kCamMoveSpeed);
  ASSERT_GT(speed, 0.0f) << "the first start stores the slider's position";
  EXPECT_EQ(CamController::movespeed, speed);

  const Vec3 forward = camera().rotation() * kForward;
  // 30 frames of 1/60 s.
  EXPECT_NEAR(glm::dot(holdForward(30), forward), speed * 0.5f, 1e-3f);

  feed.click(centreOf("Settings/Settings button"));
  EXPECT_TRUE(object("Settings/Settings menu content").activeSelf());
  EXPECT_EQ(Time::timeScale, 0.0f);
  // Paused, every frame moves the camera 1/30 s worth.
  EXPECT_NEAR(glm::dot(holdForward(30), forward), speed, 1e-3f);
  feed.click(centreOf("Settings/Settings menu content/Window/Close button"));
  EXPECT_FALSE(object("Settings/Settings menu content").activeSelf());
  EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(LevelRigTest, TheFirstTurnOrSwipeGoesOnFromTheViewTheLevelStartsWith) {
  // The level's pitch sits on the camera, not the rig: both controls start from what they set.
  struct Case {
    bool touch;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    loadLevelRig(c.touch);
    frameSeconds = Time::fixedDeltaTime;
    frames(15);  // past the joystick's first read of the settings
    const Vec3 before = camera().eulerAngles();
    ASSERT_GT(before.x, 10.0f) << "the level looks down on the field";
    if (c.touch) {
      EXPECT_EQ(component<CamJoystick>("CamJoystick/Joystick").cameraController.get(),
                &object("Camera Rig").transform());
      feed.touchDrag(0, {{700, 400}, {702, 400}});
    } else {
      feed.moveTo({640, 360});
      feed.buttonDown(1);
      frame();
      feed.moveTo({642, 360});
      frame();
      feed.buttonUp(1);
      frame();
    }
    const Vec3 after = camera().eulerAngles();
    EXPECT_NEAR(after.x, before.x, 1.0f) << (c.touch ? "swipe" : "mouse");
    EXPECT_GT(after.y, before.y) << (c.touch ? "swipe" : "mouse");
    EXPECT_LT(after.y - before.y, 5.0f) << (c.touch ? "swipe" : "mouse");
  }
}

TEST_F(LevelRigTest, UnderTheTouchLayoutTheJoystickMovesTheRigAlongTheGround) {
  loadLevelRig(true);
  frameSeconds = Time::fixedDeltaTime;
  frames(15);
  const float speed = prefs().getFloat(keys::kCamMoveSpeed);
  const Vec2 centre = centreOf("CamJoystick/Joystick");
  feed.moveTo(centre);
  feed.buttonDown();
  frame();
  feed.moveTo(centre + Vec2(0, 500));  // full deflection forward
  frame();
  const Vec3 before = object("Camera Rig").transform().position();
  frames(50);
  feed.buttonUp();
  frame();
  const Vec3 moved = object("Camera Rig").transform().position() - before;
  // Twice the stored speed for 50 steps of 0.02 s, forward and level.
  EXPECT_NEAR(moved.z, 2.0f * speed, 1e-3f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
}

}  // namespace

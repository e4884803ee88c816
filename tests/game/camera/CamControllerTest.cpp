#include "platform/input/KeyCode.h"
#include "tests/game/camera/CameraFixture.h"

using namespace camera_test;
using game::CamController;

namespace {

// A camera turned 90° to the right: forward is +x, right is −z, up is +y. Two animators stand for
// the grid views of the campaign and Halloween controllers.
const char* kCameraScene = R"({
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [0, 90, 0],
      "components": [ { "type": "Camera" }, { "type": "CamController" } ] },
    { "name": "Grid view", "components": [ { "type": "Animator" } ] },
    { "name": "Halloween grid view", "components": [ { "type": "Animator" } ] },
    { "name": "Campaign", "components": [ { "type": "CharacterPlacement", "grid": "Grid view" } ] },
    { "name": "Halloween",
      "components": [ { "type": "CharacterPlacementHalloween", "grid": "Halloween grid view" } ] }
  ]
})";

class CamControllerTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    load(kCameraScene);
    frame();
  }
  Transform& camera() { return object("Main Camera").transform(); }
  /// Holds the keys for `count` frames and returns how far the camera went.
  Vec3 hold(std::initializer_list<const char*> keys, int count) {
    const Vec3 before = camera().position();
    for (const char* key : keys)
      feed.press(key);
    frames(count);
    for (const char* key : keys)
      feed.release(key);
    frame();
    return camera().position() - before;
  }
  /// Moves the mouse by `pixels` in one frame with the given buttons held; returns the camera's
  /// (pitch, yaw) change in degrees.
  Vec2 turn(std::initializer_list<int> buttons, Vec2 pixels) {
    const Vec2 start{640, 360};
    feed.moveTo(start);
    for (int b : buttons)
      feed.buttonDown(b);
    frame();
    const Vec3 before = camera().eulerAngles();
    feed.moveTo(start + pixels);
    frame();
    for (int b : buttons)
      feed.buttonUp(b);
    frame();
    const Vec3 after = camera().eulerAngles();
    return {after.x - before.x, after.y - before.y};
  }
};

void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(CamControllerTest, KeysMoveTheCameraInItsOwnAxesAtTheStoredSpeed) {
  CamController::movespeed = 6.0f;
  struct Case {
    std::initializer_list<const char*> keys;
    Vec3 moved;  // 30 frames of 1/60 s at 6 units/s: 3 units
  };
  // keys                     moved (world)
  const Case cases[] = {
      {{"a"}, {0, 0, 3}},  // left is +z when facing +x
      {{"d"}, {0, 0, -3}},
      {{"w"}, {3, 0, 0}},
      {{"s"}, {-3, 0, 0}},
      {{"left shift", "w"}, {0, 3, 0}},
      {{"left shift", "s"}, {0, -3, 0}},
      {{"w", "d"}, {3, 0, -3}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const char* k : c.keys)
      what += std::string(k) + " ";
    expectNear(hold(c.keys, 30), c.moved, what);
  }
}

TEST_F(CamControllerTest, WhilePausedTheCameraMovesAThirtiethOfASecondEachFrame) {
  CamController::movespeed = 6.0f;
  Time::timeScale = 0.0f;
  expectNear(hold({"w"}, 30), {6, 0, 0}, "30 frames × 1/30 s × 6 units/s");
}

TEST_F(CamControllerTest, TheWheelMovesTheCameraForwardAndBack) {
  CamController::zoomSpeed = 600.0f;
  const Vec3 before = camera().position();
  feed.wheel(1.0f);
  frame();
  // One notch is 0.1 on the axis: 0.1 × 600 × 1/60 s = 1 unit forward.
  expectNear(camera().position() - before, {1, 0, 0}, "one notch away");
  feed.wheel(-2.0f);
  frame();
  expectNear(camera().position() - before, {-1, 0, 0}, "two notches back");
}

TEST_F(CamControllerTest, TheCameraStandsStillUntilTheSettingsSetItsSpeeds) {
  expectNear(hold({"w", "a"}, 30), {0, 0, 0}, "keys");
  feed.wheel(3.0f);
  frame();
  const Vec2 turned = turn({2}, {50, 50});
  expectNear(camera().position(), {0, 10, 0}, "wheel");
  EXPECT_EQ(turned, Vec2(0.0f));
}

TEST_F(CamControllerTest, MiddleOrRightButtonTurnsAndBothTurnTwiceAsFast) {
  CamController::mouseSensitivity = 60.0f;
  CamController::clampAngle = 80.0f;
  // 10 pixels are 1 axis unit: 60 × 1 × 1/60 s = 1 degree.
  struct Case {
    std::initializer_list<int> buttons;
    Vec2 pixels;
    Vec2 turned;  // pitch, yaw in degrees
  };
  // buttons       pixels       (pitch, yaw)
  const Case cases[] = {
      {{2}, {10, 0}, {0, 1}},    {{1}, {-10, 0}, {0, -1}},
      {{1, 2}, {10, 0}, {0, 2}}, {{2}, {0, -10}, {1, 0}},  // pointer down tilts the camera down
      {{0}, {10, 10}, {0, 0}},                             // the left button does not turn
  };
  for (const Case& c : cases) {
    const Vec2 turned = turn(c.buttons, c.pixels);
    EXPECT_NEAR(turned.x, c.turned.x, 1e-3f) << c.pixels.x << "," << c.pixels.y;
    EXPECT_NEAR(turned.y, c.turned.y, 1e-3f) << c.pixels.x << "," << c.pixels.y;
  }
}

TEST_F(CamControllerTest, APitchBeyondTheLimitIsPulledBackToTheNearerSideAtTheNextTurn) {
  CamController::mouseSensitivity = 60.0f;
  CamController::clampAngle = 40.0f;
  struct Case {
    float startPitch;  // degrees, as the scene sets it; negative looks up
    float pitchAfter;  // after a turn of one degree to the right
  };
  // start pitch   pitch after the turn
  const Case cases[] = {
      {60.0f, 40.0f},
      {-60.0f, -40.0f},
      {-10.0f, -10.0f},  // within the limit, though read back as 350°
      {30.0f, 30.0f},
  };
  // Pitch in (−180, 180], as the camera's angles read back in [0, 360).
  const auto signedPitch = [this] {
    const float pitch = camera().eulerAngles().x;
    return pitch > 180.0f ? pitch - 360.0f : pitch;
  };
  for (const Case& c : cases) {
    load(R"({ "objects": [ { "name": "Main Camera", "tag": "MainCamera", "rotation": [)" +
         std::to_string(c.startPitch) + R"(, 30, 0],
           "components": [ { "type": "Camera" }, { "type": "CamController" } ] } ] })");
    feed.moveTo({640, 360});  // where the turn starts: the last case left the mouse elsewhere
    frames(5);
    EXPECT_NEAR(signedPitch(), c.startPitch, 1e-3f) << "no turn, no clamp: " << c.startPitch;
    turn({2}, {10, 0});
    EXPECT_NEAR(signedPitch(), c.pitchAfter, 1e-3f) << c.startPitch;
    EXPECT_NEAR(camera().eulerAngles().y, 31.0f, 1e-3f) << c.startPitch;
    EXPECT_NEAR(component<CamController>("Main Camera").rotationX, c.pitchAfter, 1e-3f)
        << c.startPitch;
  }
}

TEST_F(CamControllerTest, AnOpenGridViewStopsKeysWheelAndMouse) {
  CamController::movespeed = 6.0f;
  CamController::zoomSpeed = 600.0f;
  CamController::mouseSensitivity = 60.0f;
  CamController::clampAngle = 80.0f;
  for (const char* view : {"Grid view", "Halloween grid view"}) {
    component<Animator>(view).setBool("show", true);
    EXPECT_EQ(hold({"w"}, 10), Vec3(0.0f)) << view;
    feed.wheel(1.0f);
    frame();
    EXPECT_EQ(turn({2}, {10, 0}), Vec2(0.0f)) << view;
    expectNear(camera().position(), {0, 10, 0}, view);

    component<Animator>(view).setBool("show", false);
    expectNear(hold({"w"}, 10), {1, 0, 0}, std::string(view) + " closed");
    camera().setPosition({0, 10, 0});
  }
}

}  // namespace

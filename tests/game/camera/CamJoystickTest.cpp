#include <glm/geometric.hpp>

#include "game/camera/CamJoystick.h"
#include "game/camera/TouchLayout.h"
#include "game/data/StoreKeys.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/camera/CameraFixture.h"

using namespace camera_test;
using game::CamJoystick;
namespace keys = game::StoreKeys;

namespace {

// The camera rig with the main camera, a campaign controller whose troop panel is an animator,
// and the joystick prefab. On the 1280 × 720 screen the joystick's base covers pixels 290 … 490
// across and 30 … 230 up, clear of the troop panel.
const char* kTouchScene = R"({
  "objects": [
    { "name": "Rig", "position": [0, 5, 0], "rotation": [20, 45, 0],
      "children": [ { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" } ] } ] },
    { "name": "Troop panel", "components": [ { "type": "Animator" } ] },
    { "name": "Campaign",
      "components": [ { "type": "CharacterPlacement", "leftPanelAnimator": "Troop panel" } ] },
    { "name": "CamJoystick", "prefab": "CamJoystick" }
  ]
})";

constexpr float kBaseSize = 200.0f;
const Vec2 kBaseCentre{390.0f, 130.0f};

class CamJoystickTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    frameSeconds = Time::fixedDeltaTime;  // one physics step per frame
  }
  /// Loads the scene with these stored speeds and runs until the joystick has read them.
  void start(float moveSpeed, float mouseSensitivity, const char* document = kTouchScene) {
    prefs().setFloat(keys::kCamMoveSpeed, moveSpeed);
    prefs().setFloat(keys::kCamMouseSensitivity, mouseSensitivity);
    load(document);
    frames(15);  // 0.3 s: past the first read at 0.25 s
  }
  CamJoystick& joystick() { return component<CamJoystick>("CamJoystick/Joystick"); }
  Vec2 knob() { return component<ui::RectTransform>("CamJoystick/Joystick/Knob").anchoredPosition; }
  Transform& rig() { return object("Rig").transform(); }
};

TEST_F(CamJoystickTest, DraggingTheKnobGivesADirectionOfAtMostOneAndPlacesTheKnob) {
  start(5.0f, 100.0f);
  struct Case {
    const char* what;
    Vec2 pointer;    // from the base's centre, pixels
    Vec3 direction;  // x sideways, z forward; opposite to the way the rig will move
  };
  // what                         pointer       direction
  const Case cases[] = {
      {"centre", {0, 0}, {0, 0, 0}},
      {"half way right", {50, 0}, {-0.5f, 0, 0}},
      {"half way down", {0, -50}, {0, 0, 0.5f}},
      {"far right, clamped", {500, 0}, {-1, 0, 0}},
      {"far up-right corner", {500, 500}, {-0.70711f, 0, -0.70711f}},
  };
  for (const Case& c : cases) {
    feed.moveTo(kBaseCentre);
    feed.buttonDown();
    frame();
    feed.moveTo(kBaseCentre + c.pointer);
    frame();
    const Vec3 d = joystick().direction;
    EXPECT_NEAR(d.x, c.direction.x, 1e-4f) << c.what;
    EXPECT_NEAR(d.z, c.direction.z, 1e-4f) << c.what;
    EXPECT_TRUE(joystick().joystick) << c.what;
    // The knob travels 0.4 of the base size at full deflection.
    EXPECT_NEAR(knob().x, -d.x * kBaseSize * 0.4f, 1e-3f) << c.what;
    EXPECT_NEAR(knob().y, -d.z * kBaseSize * 0.4f, 1e-3f) << c.what;
    EXPECT_LE(glm::length(d), 1.0f + 1e-6f) << c.what;

    feed.buttonUp();
    frame();
    EXPECT_EQ(joystick().direction, Vec3(0.0f)) << c.what;
    EXPECT_EQ(knob(), Vec2(0.0f)) << c.what;
    EXPECT_FALSE(joystick().joystick) << c.what;
  }

  // At the rim the direction is a unit vector and the knob 0.4 of the base from the centre.
  feed.moveTo({kBaseCentre.x + 1, kBaseCentre.y});
  feed.buttonDown();
  frame();
  feed.moveTo(kBaseCentre + Vec2(500, 500));
  frame();
  EXPECT_NEAR(glm::length(joystick().direction), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(knob()), 0.4f * kBaseSize, 1e-3f);
}

TEST_F(CamJoystickTest, HoldingTheJoystickMovesTheRigAtTwiceTheStoredSpeed) {
  struct Case {
    float moveSpeed;
    float distance;  // after 50 steps of 0.02 s at full deflection
  };
  // stored camMoveSpeed   distance
  const Case cases[] = {{0.0f, 0.0f}, {5.0f, 10.0f}, {2.5f, 5.0f}};
  for (const Case& c : cases) {
    start(c.moveSpeed, 100.0f);
    feed.moveTo(kBaseCentre);
    feed.buttonDown();
    frame();
    feed.moveTo(kBaseCentre + Vec2(0, 500));  // straight up: forward
    frame();
    const Vec3 before = rig().position();
    frames(50);
    const Vec3 moved = rig().position() - before;
    feed.buttonUp();
    frame();
    // Forward in the rig's own axes (pitched down 20°, turned 45°).
    const Vec3 forward = rig().rotation() * kForward;
    EXPECT_NEAR(glm::length(moved), c.distance, 1e-3f) << c.moveSpeed;
    if (c.distance > 0) {
      EXPECT_NEAR(glm::dot(moved, forward), c.distance, 1e-3f) << c.moveSpeed;
    }
    EXPECT_EQ(rig().position(), before + moved) << "still after the release";
  }
}

TEST_F(CamJoystickTest, SpeedsChangedInTheMenuReachTheJoystickWithinHalfASecond) {
  start(5.0f, 100.0f);
  EXPECT_EQ(joystick().sensitivity, 10.0f);
  EXPECT_EQ(joystick().rotateSpeed, 0.5f);
  prefs().setFloat(keys::kCamMoveSpeed, 8.0f);
  prefs().setFloat(keys::kCamMouseSensitivity, 300.0f);
  frames(25);  // 0.5 s of steps of 0.02 s
  EXPECT_EQ(joystick().sensitivity, 16.0f);
  EXPECT_EQ(joystick().rotateSpeed, 1.5f);
}

TEST_F(CamJoystickTest, TheRigIsPushedBackAtTheBorderOfTheField) {
  start(5.0f, 100.0f);
  rig().setRotation(Quat(1, 0, 0, 0));
  rig().setPosition({124.0f, 5.0f, 0.0f});
  feed.moveTo(kBaseCentre);
  feed.buttonDown();
  frame();
  feed.moveTo(kBaseCentre + Vec2(500, 0));  // right: +x
  frame();
  float furthest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    frame();
    furthest = std::max(furthest, rig().position().x);
  }
  EXPECT_LT(furthest, CamJoystick::kBoxHalfSize + 0.2f + 1e-3f) << "at most one step beyond";
  EXPECT_LT(rig().position().x, CamJoystick::kBoxHalfSize) << "moving back in";
}

TEST_F(CamJoystickTest, TheBorderBoxTest) {
  struct Case {
    Vec3 position;
    bool outside;
  };
  // position               outside
  const Case cases[] = {
      {{0, 10, 0}, false},    {{124.9f, 0, -124.9f}, false},
      {{125, 10, 0}, true},   {{-125, 10, 0}, true},
      {{0, 10, 125}, true},   {{0, 10, -125}, true},
      {{0, 125, 0}, true},    {{0, 0, 0}, false},
      {{0, -0.01f, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CamJoystick::CheckPosition(c.position), c.outside)
        << c.position.x << "," << c.position.y << "," << c.position.z;
}

TEST_F(CamJoystickTest, TheFirstSwipeReplacesTheRigsRotation) {
  start(5.0f, 100.0f);  // turn speed 100 / 100 × 0.5 = 0.5
  component<Animator>("Troop panel").setBool("hide panel", true);
  feed.touchDown(0, {700, 400});
  frame();
  feed.touchMove(0, {710, 395});
  frame();
  feed.touchUp(0, {710, 395});
  frames(2);
  // One step: yaw 10 px × 0.5 × 0.02 × 20 = 2°, pitch 5 px × … = 1°, from 0 and 0, not from the
  // rig's 45° and 20°.
  const Vec3 euler = rig().eulerAngles();
  EXPECT_NEAR(euler.x, 1.0f, 1e-3f);
  EXPECT_NEAR(euler.y, 2.0f, 1e-3f);
  EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
}

TEST_F(CamJoystickTest, SwipesTurnOnlyWhileTheTroopPanelIsHiddenAndTheJoystickIsIdle) {
  struct Case {
    const char* what;
    bool hidePanel;
    bool panelActive;
    bool onJoystick;  // the finger drags the joystick instead of the field
    bool turns;
  };
  // what                         hide panel  panel active  on joystick  turns
  const Case cases[] = {
      {"panel shown", false, true, false, false},
      {"panel hidden", true, true, false, true},
      {"panel object inactive", false, false, false, true},
      {"dragging the joystick", true, true, true, false},
  };
  for (const Case& c : cases) {
    start(0.0f, 100.0f);
    component<Animator>("Troop panel").setBool("hide panel", c.hidePanel);
    object("Troop panel").setActive(c.panelActive);
    const Quat before = rig().rotation();
    const Vec2 from = c.onJoystick ? kBaseCentre : Vec2(700, 400);
    feed.touchDrag(0, {from, from + Vec2(10, 0), from + Vec2(20, 0)});
    frame();
    const bool turned = glm::dot(before, rig().rotation()) < 1.0f - 1e-6f;
    EXPECT_EQ(turned, c.turns) << c.what;
  }
}

TEST_F(CamJoystickTest, SwipesDoNothingWithoutAPlacementController) {
  start(5.0f, 100.0f, R"({
    "objects": [
      { "name": "Rig", "position": [0, 5, 0], "rotation": [20, 45, 0],
        "children": [ { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" } ] } ] },
      { "name": "CamJoystick", "prefab": "CamJoystick" }
    ]
  })");
  const Quat before = rig().rotation();
  feed.touchDrag(0, {{700, 400}, {720, 400}, {740, 400}});
  EXPECT_EQ(rig().rotation(), before);
}

// Records whether a CamJoystick was in the scene when it woke, as a placement controller asks.
class MobileProbe : public Behaviour {
 public:
  bool sawJoystick = false;
  template <class V>
  void visit(V&) {}

 protected:
  void awake() override { sawJoystick = scene().findObjectOfType<CamJoystick>() != nullptr; }
};

TEST_F(CamJoystickTest, TheTouchLayoutPutsTheJoystickInASceneBeforeItWakes) {
  ComponentRegistry::instance().add<MobileProbe>("MobileProbe");
  Json document = Json::parse(R"({ "objects": [ { "name": "Controller",
                                                  "components": [ { "type": "MobileProbe" } ] } ] })");
  game::addCamJoystick(document);
  game::addCamJoystick(document);
  ASSERT_EQ(document["objects"].size(), 2u) << "added once";
  scene = SceneFile::buildScene("Touch", document, "touch.scene.json");
  EXPECT_TRUE(component<MobileProbe>("Controller").sawJoystick);

  // Added to a running scene, the joystick works, but controllers that woke before missed it.
  load(
      R"({ "objects": [ { "name": "Controller", "components": [ { "type": "MobileProbe" } ] } ] })");
  GameObject& added = game::addCamJoystick(*scene);
  EXPECT_EQ(added.name, "CamJoystick");
  EXPECT_NE(scene->findObjectOfType<CamJoystick>(), nullptr);
  EXPECT_FALSE(component<MobileProbe>("Controller").sawJoystick);
}

TEST_F(CamJoystickTest, OnlyScenesWithACameraRigGetTheJoystick) {
  struct Case {
    const char* what;
    const char* document;
    bool rig;
  };
  // what                   document                                                          rig
  const Case cases[] = {
      {"camera under a rig", kTouchScene, true},
      {"camera deeper down",
       R"({ "objects": [ { "name": "A", "children": [ { "name": "B", "children": [
              { "name": "Cam", "tag": "MainCamera" } ] } ] } ] })",
       true},
      {"camera at the root", R"({ "objects": [ { "name": "Cam", "tag": "MainCamera" } ] })", false},
      {"no camera", R"({ "objects": [ { "name": "Menu", "children": [ { "name": "Title" } ] } ] })",
       false},
      {"not a scene", "[]", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::hasCameraRig(Json::parse(c.document)), c.rig) << c.what;
}

}  // namespace

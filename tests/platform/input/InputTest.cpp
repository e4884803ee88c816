#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/TestInput.h"

using namespace platform;

namespace {

class InputTest : public ::testing::Test {
 protected:
  Input input;
  TestInput feed{input};
};

}  // namespace

TEST_F(InputTest, KeyDownAndUpAreTrueOnlyInTheirFrame) {
  struct Step {
    const char* event;  // queued before the frame: "down", "up" or ""
    bool held, down, up;
  };
  // event  held   down   up
  const Step steps[] = {
      {"down", true, true, false}, {"", true, false, false},  {"", true, false, false},
      {"up", false, false, true},  {"", false, false, false},
  };
  for (const Step& step : steps) {
    if (std::string(step.event) == "down") feed.press("left shift");
    if (std::string(step.event) == "up") feed.release(KeyCode::LeftShift);
    feed.frames();
    EXPECT_EQ(input.getKey(KeyCode::LeftShift), step.held) << step.event;
    EXPECT_EQ(input.getKeyDown("left shift"), step.down) << step.event;
    EXPECT_EQ(input.getKeyUp(KeyCode::LeftShift), step.up) << step.event;
  }
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameStillReportBoth) {
  feed.press(KeyCode::X);
  feed.release(KeyCode::X);
  feed.frames();
  EXPECT_TRUE(input.getKeyDown(KeyCode::X));
  EXPECT_TRUE(input.getKeyUp(KeyCode::X));
  EXPECT_FALSE(input.getKey(KeyCode::X));
}

TEST_F(InputTest, KeysAreFoundByInputNameAndEnumSpelling) {
  const std::pair<const char*, KeyCode> cases[] = {
      {"x", KeyCode::X},
      {"A", KeyCode::A},
      {"left shift", KeyCode::LeftShift},
      {"LeftShift", KeyCode::LeftShift},
      {"escape", KeyCode::Escape},
      {"space", KeyCode::Space},
      {"f11", KeyCode::F11},
      {"7", KeyCode::Alpha7},
      {"up", KeyCode::UpArrow},
      {"LeftArrow", KeyCode::LeftArrow},
      {"[1]", KeyCode::Keypad1},
      {"left ctrl", KeyCode::LeftControl},
  };
  for (const auto& [name, key] : cases) {
    ASSERT_TRUE(keyFromName(name).has_value()) << name;
    EXPECT_EQ(*keyFromName(name), key) << name;
  }
  for (int i = 0; i < kKeyCodeCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    EXPECT_EQ(keyFromName(keyName(key)), key) << "names must not collide: " << keyName(key);
    EXPECT_EQ(keyFromName(keyEnumName(key)), key) << "names must not collide: " << keyEnumName(key);
  }
  EXPECT_FALSE(keyFromName("hyper").has_value());
  EXPECT_FALSE(input.getKey("hyper")) << "an unknown name reads as not held";
}

TEST_F(InputTest, KeyFieldsReadByNameAndRejectUnknownKeys) {
  struct NoContext : ReadContext {
    GameObject* objectAtPath(const std::string&) override { return nullptr; }
    GameObject* prefab(const std::string&) override { return nullptr; }
    std::shared_ptr<void> resource(const std::type_info&, const std::string&) override {
      return {};
    }
  } context;
  KeyCode key = KeyCode::None;
  readField(Json("left ctrl"), key, context);
  EXPECT_EQ(key, KeyCode::LeftControl);
  EXPECT_EQ(writeField(key), Json("left ctrl"));
  EXPECT_THROW(readField(Json("ctrl-alt-del"), key, context), FieldError);
  EXPECT_THROW(readField(Json(17), key, context), FieldError);
}

TEST_F(InputTest, MouseButtonsAxesAndWheel) {
  feed.moveTo({100, 100});
  feed.frames();
  EXPECT_EQ(input.getAxis("Mouse X"), 0.0f) << "the first position is not a movement";

  feed.moveTo({130, 80});
  feed.moveTo({150, 90});
  feed.buttonDown(1);
  feed.wheel(2);
  feed.frames();
  EXPECT_EQ(input.mousePosition(), Vec2(150, 90));
  EXPECT_EQ(input.mouseDelta(), Vec2(50, -10)) << "moves within a frame add up";
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 50 * input.mouseAxisScale);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -10 * input.mouseAxisScale);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 2 * input.scrollAxisScale);
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_TRUE(input.getMouseButton(1));
  EXPECT_FALSE(input.getMouseButton(0));

  feed.buttonUp(1);
  feed.frames();
  EXPECT_EQ(input.getAxis("Mouse X"), 0.0f) << "no movement this frame";
  EXPECT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
  EXPECT_TRUE(input.getMouseButtonUp(1));
  EXPECT_FALSE(input.getMouseButton(1));
  EXPECT_TRUE(input.mousePresent());
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
  feed.touchDown(3, {10, 10});
  feed.frames();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.getTouch(0).fingerId, 3);

  feed.frames();
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);

  feed.touchMove(3, {25, 14});
  feed.frames();
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.getTouch(0).deltaPosition, Vec2(15, 4));

  feed.touchUp(3, {25, 14});
  feed.frames();
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);

  feed.frames();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.mousePresent()) << "touches simulate the mouse without making one present";
}

TEST_F(InputTest, ATapShorterThanAFrameBeginsThenEnds) {
  feed.touchDown(0, {40, 50});
  feed.touchUp(0, {40, 50});
  feed.frames();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.getMouseButtonDown(0)) << "the first finger drives mouse button 0";
  EXPECT_EQ(input.mousePosition(), Vec2(40, 50));

  feed.frames();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.getMouseButtonUp(0));
}

TEST_F(InputTest, OnlyTheFirstFingerDrivesTheMouse) {
  feed.touchDown(0, {10, 10});
  feed.touchDown(1, {500, 500});
  feed.frames();
  feed.touchMove(1, {520, 500});
  feed.frames();
  EXPECT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.mousePosition(), Vec2(10, 10));
  EXPECT_TRUE(input.getMouseButton(0));
}

TEST_F(InputTest, TypedTextAndScreenSizeArriveAtTheNextFrame) {
  feed.type("ab");
  feed.type("c");
  input.push(InputEvent::screenSize(800, 600));
  EXPECT_EQ(input.screenWidth(), 1280) << "not before the frame begins";
  feed.frames();
  EXPECT_EQ(input.inputString(), "abc");
  EXPECT_EQ(input.screenSize(), Vec2(800, 600));
  feed.frames();
  EXPECT_EQ(input.inputString(), "");
}

TEST_F(InputTest, TouchesBeyondTheCapAreIgnoredUntilAFingerLifts) {
  for (int finger = 0; finger < 1000; ++finger)
    feed.touchDown(finger, {static_cast<float>(finger), 0});
  feed.frames();
  EXPECT_EQ(input.touchCount(), Input::kMaxTouches);
  EXPECT_EQ(input.findTouch(Input::kMaxTouches), nullptr);
  // Moves and lifts of ignored fingers change nothing; a lifted finger makes room again.
  feed.touchMove(500, {1, 1});
  feed.touchUp(0, {0, 0});
  feed.frames(2);
  feed.touchDown(2000, {7, 7});
  feed.frames();
  EXPECT_EQ(input.touchCount(), Input::kMaxTouches);
  ASSERT_NE(input.findTouch(2000), nullptr);
}

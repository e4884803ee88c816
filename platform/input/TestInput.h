#pragma once
// Input for tests: queue single events (press, release, move...) or run whole gestures (click,
// drag, hover, tap) that step frames through the fixture's frame function.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace platform {

/// Pushes events into an Input and steps frames for gestures.
class TestInput {
 public:
  /// Runs one frame: must call input.beginFrame() and then the scene's frame.
  using FrameFn = std::function<void()>;

  /// Gestures step frames with `frame`; without one they only call input.beginFrame().
  explicit TestInput(Input& input = Input::instance(), FrameFn frame = nullptr);

  // Queue only: the event applies at the next frame.
  void press(KeyCode key);
  /// By input name ("x", "left shift"); an unknown name is a test error (throws).
  void press(std::string_view keyName);
  void release(KeyCode key);
  void release(std::string_view keyName);
  void moveTo(Vec2 position);
  void buttonDown(int button = 0);
  void buttonUp(int button = 0);
  void wheel(float notches);
  void type(std::string text);
  void touchDown(int id, Vec2 position);
  void touchMove(int id, Vec2 position);
  void touchUp(int id, Vec2 position);

  /// Runs `count` frames.
  void frames(int count = 1);
  /// Key down in one frame, up `holdFrames` frames later (then one more frame).
  void tapKey(KeyCode key, int holdFrames = 1);
  /// Pointer to `position` (one frame), button down (one frame), button up (one frame).
  void click(Vec2 position, int button = 0);
  /// Pointer to `position`, one frame.
  void hover(Vec2 position);
  /// Button down at the first point, one frame per further point with the button held, up at the
  /// last point.
  void drag(const std::vector<Vec2>& path, int button = 0);
  /// Finger down at the first point, one frame per further point, lifted at the last point.
  void touchDrag(int id, const std::vector<Vec2>& path);
  /// Finger down and up at one point.
  void tap(Vec2 position, int id = 0);

 private:
  Input& input_;
  FrameFn frame_;
};

}  // namespace platform

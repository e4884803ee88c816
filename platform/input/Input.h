#pragma once
// The input state the game reads during a frame: keys, mouse buttons, pointer, wheel, axes,
// touches, typed text and the screen size. Feeds push raw events at any time; `beginFrame()`
// (called once at the start of every frame, before the scene runs) pumps the registered feeds,
// applies the queued events in order and resets the this-frame flags, so getKeyDown/getKeyUp are
// true in exactly one frame.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y up; the UI hit test
// uses the same convention.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"

namespace platform {

class Input;

/// Phase of a touch in the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen.
struct Touch {
  int fingerId = 0;
  /// Screen pixels, origin bottom-left.
  Vec2 position{0.0f};
  /// Movement since the previous frame in pixels.
  Vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

/// A source of events that Input asks for new events at the start of every frame.
class InputFeed {
 public:
  virtual ~InputFeed() = default;
  /// Pushes the events that belong to the frame about to begin.
  virtual void pump(Input& input) = 0;
};

/// Keyboard, mouse and touch state of the current frame.
class Input {
 public:
  /// Mouse buttons tracked: 0 left, 1 right, 2 middle.
  static constexpr int kMouseButtons = 3;

  /// The process-wide input that the game and the UI read.
  static Input& instance();

  Input();

  /// Queues an event; it takes effect at the next beginFrame.
  void push(const InputEvent& event);
  /// Starts a frame: pumps the feeds, applies queued events, clears the this-frame flags.
  void beginFrame();
  /// Forgets all state, queued events, feeds and the observer; screen back to 1280 × 720.
  void reset();

  /// Feeds are pumped in the order added; the feed must outlive its registration.
  void addFeed(InputFeed* feed);
  void removeFeed(InputFeed* feed);
  /// Called with every pushed event, before it is queued (the recorder listens here).
  void setObserver(std::function<void(const InputEvent&)> observer) {
    observer_ = std::move(observer);
  }
  /// While a capture is set, every event but a screen size goes to it instead of this state (a
  /// full-screen ad takes the input). Setting one releases every held key, button and finger, as
  /// the game sees it; the pointer position keeps following the mouse, without movement.
  void setCapture(std::function<void(const InputEvent&)> capture);
  void clearCapture() { capture_ = nullptr; }
  bool captured() const { return static_cast<bool>(capture_); }
  /// beginFrame calls so far; events pushed now apply in frame number frameIndex().
  uint64_t frameIndex() const { return frameIndex_; }

  /// Held now.
  bool getKey(KeyCode key) const { return keys_[index(key)].held; }
  /// Went down this frame.
  bool getKeyDown(KeyCode key) const { return keys_[index(key)].down; }
  /// Went up this frame.
  bool getKeyUp(KeyCode key) const { return keys_[index(key)].up; }
  /// By input name ("x", "left shift"); an unknown name logs an error once and reads false.
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  /// Any key or mouse button held.
  bool anyKey() const;
  /// Any key or mouse button went down this frame.
  bool anyKeyDown() const;

  /// Mouse button 0 (left), 1 (right) or 2 (middle) held now.
  bool getMouseButton(int button) const { return buttonState(button).held; }
  bool getMouseButtonDown(int button) const { return buttonState(button).down; }
  bool getMouseButtonUp(int button) const { return buttonState(button).up; }
  /// Pointer position in screen pixels, origin bottom-left.
  Vec2 mousePosition() const { return mousePosition_; }
  /// Pointer movement this frame in pixels.
  Vec2 mouseDelta() const { return mouseDelta_; }
  /// Wheel notches this frame (y positive away from the user).
  Vec2 mouseScrollDelta() const { return scrollDelta_; }
  /// True once a real mouse event arrived (touches simulating the mouse do not count).
  bool mousePresent() const { return mousePresent_; }

  /// "Mouse X", "Mouse Y": pointer movement this frame × mouseAxisScale; "Mouse ScrollWheel": wheel
  /// notches × scrollAxisScale; "Horizontal", "Vertical": −1, 0 or 1 from a/d, w/s and the arrows.
  /// An unknown axis logs an error once and reads 0.
  float getAxis(std::string_view name) const;
  /// Pixels → "Mouse X"/"Mouse Y" units.
  float mouseAxisScale = 0.1f;
  /// Notches → "Mouse ScrollWheel" units.
  float scrollAxisScale = 0.1f;

  /// Most fingers on the screen at once; further touch downs are ignored until one lifts.
  static constexpr int kMaxTouches = 16;
  /// Fingers on the screen this frame, in the order they touched.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& getTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  /// The touch with this finger id, or nullptr.
  const Touch* findTouch(int fingerId) const;
  /// The first finger also drives the mouse position and button 0 (as on a phone).
  bool simulateMouseWithTouches = true;

  /// UTF-8 text typed this frame.
  const std::string& inputString() const { return inputString_; }

  /// Screen size in pixels.
  Vec2 screenSize() const { return Vec2(screenSize_); }
  int screenWidth() const { return screenSize_.x; }
  int screenHeight() const { return screenSize_.y; }
  /// Sets the size at once (start-up, tests); a feed sends ScreenSize events instead.
  void setScreenSize(int width, int height) { screenSize_ = {width, height}; }

 private:
  struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  static size_t index(KeyCode key) { return static_cast<size_t>(key); }
  const ButtonState& buttonState(int button) const;
  void apply(const InputEvent& event, std::vector<InputEvent>& deferred);
  void pressButton(ButtonState& state, bool pressed);
  void movePointer(Vec2 position);

  std::array<ButtonState, kKeyCodeCount> keys_{};
  std::array<ButtonState, kMouseButtons> buttons_{};
  Vec2 mousePosition_{0.0f};
  Vec2 mouseDelta_{0.0f};
  Vec2 scrollDelta_{0.0f};
  bool hasPointerPosition_ = false;
  bool mousePresent_ = false;
  std::vector<Touch> touches_;
  int mouseTouchId_ = -1;  // the finger that drives the mouse, or -1
  std::string inputString_;
  glm::ivec2 screenSize_{1280, 720};
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> deferred_;  // touch ends that must wait a frame after their start
  std::vector<InputFeed*> feeds_;
  std::function<void(const InputEvent&)> observer_;
  std::function<void(const InputEvent&)> capture_;
  uint64_t frameIndex_ = 0;
};

}  // namespace platform

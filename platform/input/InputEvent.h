#pragma once
// One raw input event as a feed delivers it (the SDL window, a test, a recorded file). Positions
// are screen pixels with the origin at the bottom-left corner of the screen and y up.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace platform {

/// A key, mouse, touch, text or screen event.
struct InputEvent {
  enum class Type {
    KeyDown,
    KeyUp,
    ButtonDown,   ///< mouse button `button` pressed
    ButtonUp,     ///< mouse button `button` released
    PointerMove,  ///< mouse moved to `position`
    Wheel,        ///< wheel turned by `delta` notches (y: away from the user is positive)
    TouchDown,    ///< finger `touchId` touched at `position`
    TouchMove,    ///< finger `touchId` moved to `position`
    TouchUp,      ///< finger `touchId` lifted at `position`
    Text,         ///< UTF-8 characters typed (`text`)
    ScreenSize,   ///< the screen is now `size` pixels
  };

  Type type = Type::PointerMove;
  KeyCode key = KeyCode::None;
  /// Mouse button: 0 left, 1 right, 2 middle.
  int button = 0;
  int touchId = 0;
  /// Screen pixels, origin bottom-left.
  Vec2 position{0.0f};
  /// Wheel notches.
  Vec2 delta{0.0f};
  std::string text;
  /// Screen size in pixels.
  glm::ivec2 size{0};

  static InputEvent keyDown(KeyCode key) { return withKey(Type::KeyDown, key); }
  static InputEvent keyUp(KeyCode key) { return withKey(Type::KeyUp, key); }
  static InputEvent buttonDown(int button) { return withButton(Type::ButtonDown, button); }
  static InputEvent buttonUp(int button) { return withButton(Type::ButtonUp, button); }
  static InputEvent move(Vec2 position) {
    InputEvent e;
    e.type = Type::PointerMove;
    e.position = position;
    return e;
  }
  static InputEvent wheel(float notches, float sideways = 0.0f) {
    InputEvent e;
    e.type = Type::Wheel;
    e.delta = {sideways, notches};
    return e;
  }
  static InputEvent touchDown(int id, Vec2 position) {
    return withTouch(Type::TouchDown, id, position);
  }
  static InputEvent touchMove(int id, Vec2 position) {
    return withTouch(Type::TouchMove, id, position);
  }
  static InputEvent touchUp(int id, Vec2 position) {
    return withTouch(Type::TouchUp, id, position);
  }
  static InputEvent typed(std::string text) {
    InputEvent e;
    e.type = Type::Text;
    e.text = std::move(text);
    return e;
  }
  static InputEvent screenSize(int width, int height) {
    InputEvent e;
    e.type = Type::ScreenSize;
    e.size = {width, height};
    return e;
  }

  bool operator==(const InputEvent&) const = default;

 private:
  static InputEvent withKey(Type type, KeyCode key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    return e;
  }
  static InputEvent withButton(Type type, int button) {
    InputEvent e;
    e.type = type;
    e.button = button;
    return e;
  }
  static InputEvent withTouch(Type type, int id, Vec2 position) {
    InputEvent e;
    e.type = type;
    e.touchId = id;
    e.position = position;
    return e;
  }
};

}  // namespace platform

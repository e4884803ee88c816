#pragma once
// Pointer events the event system sends to components. A component receives an event by deriving
// from the matching handler interface; enter and exit go to every object under the pointer from the
// hit one up, the others to the nearest object, from the hit one up, that has a handler for them
// (every handler component on that object receives it, in component order).

#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

namespace platform::ui {

/// What the pointer did. The object pointers are valid during the call only.
struct PointerEvent {
  /// Pointer id of the mouse.
  static constexpr int kMouse = -1;

  /// kMouse, or the finger id of a touch.
  int pointerId = kMouse;
  /// Mouse button: 0 left, 1 right, 2 middle (0 for touches).
  int button = 0;
  /// Screen pixels, origin bottom-left.
  Vec2 position{0.0f};
  /// Movement since the previous frame, pixels.
  Vec2 delta{0.0f};
  /// Where the pointer went down.
  Vec2 pressPosition{0.0f};
  /// Wheel notches this frame.
  Vec2 scrollDelta{0.0f};
  /// Topmost raycast target under the pointer, or nullptr.
  GameObject* hovered = nullptr;
  /// The object that received the pointer down, or nullptr.
  GameObject* pressed = nullptr;
};

/// Receives the pointer entering the object or one of its children.
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void onPointerEnter(const PointerEvent& event) = 0;
};
/// Receives the pointer leaving the object and its children.
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void onPointerExit(const PointerEvent& event) = 0;
};
/// Receives the pointer going down on it.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent& event) = 0;
};
/// Receives the release of a press that went down on it (wherever the pointer is then).
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent& event) = 0;
};
/// Receives a press and release both on it.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(const PointerEvent& event) = 0;
};
/// Receives the first movement of a press that went down on it.
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void onBeginDrag(const PointerEvent& event) = 0;
};
/// Receives every movement of a press that went down on it.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onDrag(const PointerEvent& event) = 0;
};
/// Receives the release that ends a drag.
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void onEndDrag(const PointerEvent& event) = 0;
};
/// Receives wheel turns over it.
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void onScroll(const PointerEvent& event) = 0;
};

}  // namespace platform::ui

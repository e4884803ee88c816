#pragma once
// Turns the frame's pointer input into UI events. Once per frame, after the behaviours' update, it
// lays out the UI, hit-tests each pointer against the UI trees (highest sort order first, then the
// last drawn) and sends enter/exit, down/up, click, drag and scroll to the controls and handlers
// under it. Touches are handled when there are any, the mouse otherwise (when one is present).
// A press selects the control it lands on (or nothing), which ends an input field's edit.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTree.h"

namespace platform {
class Input;
class Scene;
}  // namespace platform

namespace platform::ui {

/// The UI event dispatcher of one scene (created by the first Canvas that wakes).
class EventSystem : public SceneSystem {
 public:
  explicit EventSystem(Scene& scene);

  /// Before timers and sequences, so handlers see the same frame's state as update did.
  int order() const override { return -100; }
  void afterUpdate(float deltaTime) override;
  void endOfFrame() override;
  void componentDestroyed(Component& component) override;

  /// The mouse pointer is over a UI raycast target now.
  bool isPointerOverUI() const;
  /// The finger with this id is on a UI raycast target now (false when there is no such touch).
  bool isPointerOverUI(int fingerId) const;
  /// Topmost UI raycast target at a screen point, or nullptr. Calls during a frame share one draw
  /// list: the behaviours' updates one, the pointer pass and what follows it another. Between
  /// frames each call looks at the UI as it is.
  GameObject* raycast(Vec2 screen) const;

  /// The selected object (the last control pressed), or nullptr.
  GameObject* selected() const { return selected_.get(); }
  /// Selects an object (nullptr clears), telling the controls concerned.
  void setSelected(GameObject* object);

  /// Input read each frame; Input::instance() unless set.
  void setInput(const Input* input) { input_ = input; }
  /// Times the UI draw list for hit tests was built: at the first query of a frame's updates,
  /// once for the pointer pass, again only after a press or release may have changed the UI or
  /// a component was freed, and for each query between frames. Pointers and queries during a
  /// frame cost no rebuild each.
  int pointerDrawListBuilds() const { return pointerDrawListBuilds_; }

 private:
  struct PointerState {
    std::vector<Ref<GameObject>> hovered;  // the hit object first, then its ancestors
    Ref<GameObject> pressTarget;
    Ref<GameObject> dragTarget;
    bool pressed = false;
    bool dragging = false;
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
  };
  struct PointerFrame {
    int id = PointerEvent::kMouse;
    Vec2 position{0.0f};
    bool pressed = false;   // left button or finger went down this frame
    bool released = false;  // ... came up this frame
    bool held = false;
    bool leaving = false;  // a finger lifted: the pointer goes away after this frame
    Vec2 scroll{0.0f};
  };

  const Input& input() const;
  void process(const PointerFrame& frame);
  void updateHover(PointerState& state, GameObject* hit, PointerEvent& event);

  Scene& scene_;
  const Input* input_ = nullptr;
  std::map<int, PointerState> pointers_;
  Ref<GameObject> selected_;
  // The draw list pointers and queries hit-test against; stale after the frame's layout, a press
  // or release that went to a handler, a freed component (it may be one of the graphics) and at
  // the end of the frame.
  mutable std::vector<UiDrawItem> pointerDrawList_;
  mutable bool pointerDrawListFresh_ = false;
  mutable std::uint64_t pointerDrawListFrame_ = 0;
  mutable int pointerDrawListBuilds_ = 0;
  std::uint64_t closedFrame_;  // the frame whose end has passed: queries now are between frames
};

}  // namespace platform::ui

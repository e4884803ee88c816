#pragma once
// A push button: a click (press and release on it with the left button or a finger) runs its
// onClick bindings and handlers while it is interactable. Pointer-enter bindings and handlers run
// whenever the pointer enters it, as the grid view's cells need while a finger drags across them.

#include <functional>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

/// A clickable control.
class Button : public Selectable, public PointerClickHandler {
 public:
  using Handler = std::function<void()>;

  /// Calls made on click, from the scene.
  std::vector<OperationBinding> onClick;
  /// Calls made when the pointer enters, from the scene (written "onPointerEnter").
  std::vector<OperationBinding> pointerEnter;

  /// Adds a C++ click handler (not copied by instantiate).
  void addClickHandler(Handler handler) { clickHandlers_.push_back(std::move(handler)); }
  /// Adds a C++ pointer-enter handler (not copied by instantiate).
  void addPointerEnterHandler(Handler handler) { enterHandlers_.push_back(std::move(handler)); }
  void clearHandlers();
  /// Clicks the button from code: runs the click calls if it is interactable.
  void press();

  void onPointerClick(const PointerEvent& event) override;
  void onPointerEnter(const PointerEvent& event) override;

  template <class V>
  void visit(V& v) {
    visitSelectable(v);
    v("onClick", onClick);
    v("onPointerEnter", pointerEnter);
  }

 private:
  std::vector<Handler> clickHandlers_;
  std::vector<Handler> enterHandlers_;
};

}  // namespace platform::ui

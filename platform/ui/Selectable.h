#pragma once
// Base of the controls (button, toggle, dropdown, slider, input field): the interactable flag, the
// hover and press state, and the tint its target graphic is drawn with in each state.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace platform::ui {

/// A control the pointer can hover, press and select.
class Selectable : public Behaviour,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
 public:
  /// The control's own flag; see isInteractable() for the effective state.
  bool interactable = true;
  /// Graphic tinted by the state; none tints the first graphic on the same object.
  Ref<Graphic> targetGraphic;
  Color normalColor{1.0f};
  Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
  Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 0.5f};

  void setInteractable(bool value) { interactable = value; }
  /// Own flag set, active and enabled, and no canvas group above forbids interaction.
  bool isInteractable() const;
  bool isHovered() const { return hovered_; }
  bool isPressed() const { return pressed_; }
  /// Multiplier for the target graphic's colour in the current state.
  Color tintColor() const;
  /// The graphic the tint applies to.
  const Graphic* tintTarget() const;

  void onPointerEnter(const PointerEvent& event) override;
  void onPointerExit(const PointerEvent& event) override;
  void onPointerDown(const PointerEvent& event) override;
  void onPointerUp(const PointerEvent& event) override;
  /// The event system selected this control (a press went down on it).
  virtual void onSelect() {}
  /// Another object, or none, was selected.
  virtual void onDeselect() {}

 protected:
  template <class V>
  void visitSelectable(V& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
  }
  void onDisable() override;

 private:
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace platform::ui

#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace platform::ui {

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && groupsAllowInteraction(gameObject());
}

Color Selectable::tintColor() const {
  if (!isInteractable()) return disabledColor;
  if (pressed_) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

const Graphic* Selectable::tintTarget() const {
  if (const Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::onPointerEnter(const PointerEvent&) {
  hovered_ = true;
}
void Selectable::onPointerExit(const PointerEvent&) {
  hovered_ = false;
}

void Selectable::onPointerDown(const PointerEvent& event) {
  if (event.button == 0) pressed_ = true;
}

void Selectable::onPointerUp(const PointerEvent& event) {
  if (event.button == 0) pressed_ = false;
}

void Selectable::onDisable() {
  hovered_ = false;
  pressed_ = false;
}

}  // namespace platform::ui

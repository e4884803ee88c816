#include "platform/ui/Button.h"

#include "platform/ui/ControlEvent.h"

namespace platform::ui {

void Button::clearHandlers() {
  clickHandlers_.clear();
  enterHandlers_.clear();
}

void Button::press() {
  if (!isInteractable()) return;
  fireControlEvent(onClick, clickHandlers_);
}

void Button::onPointerClick(const PointerEvent& event) {
  if (event.button == 0) press();
}

void Button::onPointerEnter(const PointerEvent& event) {
  Selectable::onPointerEnter(event);
  fireControlEvent(pointerEnter, enterHandlers_);
}

}  // namespace platform::ui

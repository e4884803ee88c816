#include "platform/ui/Button.h"

namespace platform::ui {

void Button::clearHandlers() {
  clickHandlers_.clear();
  enterHandlers_.clear();
}

void Button::press() {
  if (!isInteractable()) return;
  // Copies: a handler may add handlers or destroy this button's object.
  const auto bindings = onClick;
  const auto handlers = clickHandlers_;
  for (const OperationBinding& b : bindings)
    b.invoke();
  for (const Handler& h : handlers)
    h();
}

void Button::onPointerClick(const PointerEvent& event) {
  if (event.button == 0) press();
}

void Button::onPointerEnter(const PointerEvent& event) {
  Selectable::onPointerEnter(event);
  const auto bindings = pointerEnter;
  const auto handlers = enterHandlers_;
  for (const OperationBinding& b : bindings)
    b.invoke();
  for (const Handler& h : handlers)
    h();
}

}  // namespace platform::ui

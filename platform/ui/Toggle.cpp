#include "platform/ui/Toggle.h"

namespace platform::ui {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  const auto bindings = onValueChanged;
  const auto handlers = handlers_;
  for (const OperationBinding& b : bindings)
    b.invokeWith(on);
  for (const Handler& h : handlers)
    h(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  updateGraphic();
}

void Toggle::onPointerClick(const PointerEvent& event) {
  if (event.button == 0 && isInteractable()) setIsOn(!isOn_);
}

void Toggle::updateGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

}  // namespace platform::ui

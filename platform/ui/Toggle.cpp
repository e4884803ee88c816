#include "platform/ui/Toggle.h"

#include "platform/ui/ControlEvent.h"

namespace platform::ui {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  fireControlEvent(onValueChanged, handlers_, on);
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

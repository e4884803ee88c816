#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

Rect Graphic::screenRect() const {
  return placementOf(gameObject()).screen();
}

RectTransform* Graphic::rectTransform() const {
  return getComponent<RectTransform>();
}

const Canvas* Graphic::canvas() const {
  return canvasOf(gameObject());
}

}  // namespace platform::ui

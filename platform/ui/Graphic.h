#pragma once
// Base of everything a canvas draws (images, texts): a colour and whether the pointer can hit it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class Canvas;
class RectTransform;

/// A drawable UI element.
class Graphic : public Behaviour {
 public:
  Color color{1.0f};
  /// The pointer hits this graphic (and so the controls on it and above it).
  bool raycastTarget = true;

  /// The rectangle on screen, pixels.
  Rect screenRect() const;
  /// The RectTransform on the same object, or nullptr.
  RectTransform* rectTransform() const;
  /// Nearest canvas on this object or above, or nullptr when it is not under one.
  const Canvas* canvas() const;

  void setColorAlpha(float alpha) { color.a = alpha; }
  void setRaycastTarget(bool value) { raycastTarget = value; }

 protected:
  template <class V>
  void visitGraphic(V& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
  }
};

}  // namespace platform::ui

#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiIndex.h"

namespace platform::ui {

const Canvas* canvasOf(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (const Canvas* c = t->gameObject().getComponent<Canvas>()) return c;
  }
  return nullptr;
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform().parent();
  return !parent || !canvasOf(parent->gameObject());
}

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (const Transform* t = transform().parent(); t; t = t->parent()) {
    if (const Canvas* c = t->gameObject().getComponent<Canvas>()) root = c;
  }
  return *root;
}

float Canvas::screenScale(Vec2 screenPixels) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenPixels.x <= 0.0f ||
      screenPixels.y <= 0.0f)
    return 1.0f;
  // Blending in log space keeps a screen twice as wide and half as high at scale 1 for match 0.5.
  const float logWidth = std::log2(screenPixels.x / referenceResolution.x);
  const float logHeight = std::log2(screenPixels.y / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

int Canvas::effectiveSortingOrder() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const Canvas* c = t->gameObject().getComponent<Canvas>();
    if (!c) continue;
    if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
  }
  return sortingOrder;
}

void Canvas::awake() {
  scene().system<EventSystem>();
  scene().system<UiIndex>().add(*this);
}

}  // namespace platform::ui

#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace platform::ui {

namespace {

ScreenPlacement screenPlacement() {
  ScreenPlacement p;
  p.local = {{0.0f, 0.0f}, Input::instance().screenSize()};
  return p;
}

}  // namespace

ScreenPlacement placementOf(const GameObject& object) {
  if (const Canvas* canvas = object.getComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
    const Vec2 screen = Input::instance().screenSize();
    const float scale = canvas->screenScale(screen);
    ScreenPlacement p;
    const Vec2 size = screen / scale;
    p.local = {-size * 0.5f, size * 0.5f};
    p.origin = screen * 0.5f;
    p.scale = Vec2(scale);
    return p;
  }
  const Transform* parentTransform = object.transform().parent();
  const ScreenPlacement parent =
      parentTransform ? placementOf(parentTransform->gameObject()) : screenPlacement();
  const RectTransform* rt = object.getComponent<RectTransform>();
  if (!rt) return parent;

  const Rect& p = parent.local;
  const Vec2 anchorMinPoint = p.min + rt->anchorMin * p.size();
  const Vec2 anchorMaxPoint = p.min + rt->anchorMax * p.size();
  const Vec2 span = anchorMaxPoint - anchorMinPoint;
  const Vec2 size = span + rt->sizeDelta;
  const Transform& t = object.transform();
  const Vec2 pivotInParent = anchorMinPoint + span * rt->pivot + rt->anchoredPosition +
                             Vec2(t.localPosition.x, t.localPosition.y);
  ScreenPlacement out;
  out.local = {-size * rt->pivot, size * (Vec2(1.0f) - rt->pivot)};
  out.origin = parent.origin + pivotInParent * parent.scale;
  out.scale = parent.scale * Vec2(t.localScale.x, t.localScale.y);
  return out;
}

Rect RectTransform::rect() const {
  return placementOf(gameObject()).local;
}

Rect RectTransform::screenRect() const {
  return placementOf(gameObject()).screen();
}

std::optional<Vec2> RectTransform::screenPointToLocal(Vec2 screen) const {
  const ScreenPlacement p = placementOf(gameObject());
  if (p.scale.x == 0.0f || p.scale.y == 0.0f) return std::nullopt;
  return (screen - p.origin) / p.scale;
}

void RectTransform::stretchToParent() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  anchoredPosition = {0.0f, 0.0f};
  sizeDelta = {0.0f, 0.0f};
}

}  // namespace platform::ui

#include "platform/ui/Slider.h"

#include "platform/ui/ControlEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform::ui {

namespace {
bool vertical(SliderDirection d) {
  return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}
bool reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

float Slider::clampValue(float value) const {
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  value = std::clamp(value, low, high);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::setValue(float value) {
  const float previous = value_;
  setValueWithoutNotify(value);
  if (value_ == previous) return;
  fireControlEvent(onValueChanged, handlers_, value_);
}

void Slider::setValueWithoutNotify(float value) {
  value_ = clampValue(value);
  updateVisuals();
}

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0.0f;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float fraction) {
  setValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::onPointerDown(const PointerEvent& event) {
  Selectable::onPointerDown(event);
  if (event.button == 0 && isInteractable()) setFromPointer(event.position);
}

void Slider::onDrag(const PointerEvent& event) {
  if (event.button == 0 && isInteractable()) setFromPointer(event.position);
}

void Slider::setFromPointer(Vec2 screen) {
  // The handle moves within its parent's area (or the fill's); without either, the slider's own.
  const RectTransform* area = getComponent<RectTransform>();
  for (const RectTransform* part : {handleRect.get(), fillRect.get()}) {
    const Transform* parent = part ? part->transform().parent() : nullptr;
    if (parent && parent->gameObject().getComponent<RectTransform>()) {
      area = parent->gameObject().getComponent<RectTransform>();
      break;
    }
  }
  if (!area) return;
  const Rect r = area->screenRect();
  const int axis = vertical(direction) ? 1 : 0;
  const float length = r.max[axis] - r.min[axis];
  if (length <= 0.0f) return;
  float t = std::clamp((screen[axis] - r.min[axis]) / length, 0.0f, 1.0f);
  if (reversed(direction)) t = 1.0f - t;
  setNormalizedValue(t);
}

void Slider::updateVisuals() {
  const int axis = vertical(direction) ? 1 : 0;
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin[axis] = reversed(direction) ? 1.0f - t : 0.0f;
    fill->anchorMax[axis] = reversed(direction) ? 1.0f : t;
  }
  if (RectTransform* handle = handleRect.get()) {
    const float at = reversed(direction) ? 1.0f - t : t;
    handle->anchorMin[axis] = at;
    handle->anchorMax[axis] = at;
  }
  if (Text* label = valueText.get()) {
    const int decimals = std::clamp(valueTextDecimals, 0, 6);
    char digits[48];
    std::snprintf(digits, sizeof digits, "%.*f", decimals,
                  static_cast<double>(value_ * valueTextScale));
    label->text = digits + valueTextSuffix;
  }
}

}  // namespace platform::ui

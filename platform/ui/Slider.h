#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider. The fill
// rectangle's anchors and the handle's anchors follow the value.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class RectTransform;
class Text;

/// Which way the value grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A draggable value control.
class Slider : public Selectable, public DragHandler {
 public:
  using Handler = std::function<void(float value)>;

  float minValue = 0.0f;
  float maxValue = 1.0f;
  /// Values are rounded to integers.
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Stretched from the start to the value.
  Ref<RectTransform> fillRect;
  /// Placed at the value.
  Ref<RectTransform> handleRect;
  /// Shows the value, kept up to date: value × valueTextScale with valueTextDecimals decimals,
  /// then valueTextSuffix ("80%" for a volume of 0.8 with scale 100 and suffix "%").
  Ref<Text> valueText;
  float valueTextScale = 1.0f;
  int valueTextDecimals = 0;
  std::string valueTextSuffix;
  /// Calls made when the value changes, given the new value when they take a float.
  std::vector<OperationBinding> onValueChanged;

  float value() const { return value_; }
  /// Clamped (and rounded with wholeNumbers); a change runs the value-changed calls.
  void setValue(float value);
  void setValueWithoutNotify(float value);
  /// The value as a fraction of the range, 0 … 1.
  float normalizedValue() const;
  void setNormalizedValue(float fraction);
  void addValueChangedHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

  void onPointerDown(const PointerEvent& event) override;
  void onDrag(const PointerEvent& event) override;

  template <class V>
  void visit(V& v) {
    visitSelectable(v);
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    v("direction", direction);
    v("value", value_);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
    v("valueText", valueText);
    v("valueTextScale", valueTextScale);
    v("valueTextDecimals", valueTextDecimals);
    v("valueTextSuffix", valueTextSuffix);
    v("onValueChanged", onValueChanged);
  }

 protected:
  void onEnable() override { setValueWithoutNotify(value_); }

 private:
  float clampValue(float value) const;
  void setFromPointer(Vec2 screen);
  void updateVisuals();

  float value_ = 0.0f;
  std::vector<Handler> handlers_;
};

template <>
struct EnumNames<SliderDirection> {
  static constexpr std::array names = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

}  // namespace platform::ui

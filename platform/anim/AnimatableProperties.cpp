#include "platform/anim/AnimatableProperties.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

AnimatableProperties& AnimatableProperties::instance() {
  static AnimatableProperties table;
  return table;
}

AnimatableProperties::AnimatableProperties() {
  // Transform components are built in; clips name them without a type prefix.
  static const char* const kAxes[] = {"x", "y", "z"};
  for (int axis = 0; axis < 3; ++axis) {
    add<Transform>(std::string("localPosition.") + kAxes[axis],
                   [axis](Transform& t, float v) { t.localPosition[axis] = v; });
    add<Transform>(std::string("localScale.") + kAxes[axis],
                   [axis](Transform& t, float v) { t.localScale[axis] = v; });
  }
  // The object's active flag, on from 0.5 up: a clip switches a part on for part of its loop.
  add<Transform>("active", [](Transform& t, float v) { t.gameObject().setActive(v >= 0.5f); });
  // Panels slide and fade through these.
  add<ui::CanvasGroup>("CanvasGroup.alpha", [](ui::CanvasGroup& g, float v) { g.alpha = v; });
  for (int axis = 0; axis < 2; ++axis) {
    add<ui::RectTransform>(std::string("RectTransform.anchoredPosition.") + kAxes[axis],
                           [axis](ui::RectTransform& r, float v) { r.anchoredPosition[axis] = v; });
  }
}

const AnimatableProperty* AnimatableProperties::find(std::string_view name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

int AnimatableProperties::eulerAxis(std::string_view name) {
  if (name == "localEulerAngles.x") return 0;
  if (name == "localEulerAngles.y") return 1;
  if (name == "localEulerAngles.z") return 2;
  return -1;
}

}  // namespace platform

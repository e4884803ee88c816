/*
 * Keeps the table that turns a property name from a clip into a way to find a component and write
 * a float to it. The constructor fills in the transform, active flag and panel properties, and
 * other modules can add theirs through add. An animator looks a property up once while binding a
 * clip, then calls write for each changed value.
 */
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
    addTransformField(std::string("localPosition.") + kAxes[axis],
                      AnimatableProperty::Kind::LocalPosition, axis);
    addTransformField(std::string("localScale.") + kAxes[axis],
                      AnimatableProperty::Kind::LocalScale, axis);
  }
  // The object's active flag, on from 0.5 up: a clip switches a part on for part of its loop.
  addTransformField("active", AnimatableProperty::Kind::Active, 0);
  // Panels slide and fade through these.
  add<ui::CanvasGroup>("CanvasGroup.alpha", [](ui::CanvasGroup& g, float v) { g.alpha = v; });
  for (int axis = 0; axis < 2; ++axis) {
    // The axis is captured by value because the setter outlives this loop.
    add<ui::RectTransform>(std::string("RectTransform.anchoredPosition.") + kAxes[axis],
                           [axis](ui::RectTransform& r, float v) { r.anchoredPosition[axis] = v; });
  }
}

void AnimatableProperties::addTransformField(const std::string& name, AnimatableProperty::Kind kind,
                                             int axis) {
  // This has to come before the kind is set below, since add marks the entry as Custom. It also
  // supplies the find function, and a setter that does the same write for callers that go through
  // set.
  add<Transform>(name, [kind, axis](Transform& t, float v) {
    AnimatableProperty property;
    property.kind = kind;
    property.axis = axis;
    write(property, t, v);
  });
  AnimatableProperty& property = properties_[name];
  property.kind = kind;
  property.axis = axis;
}

void AnimatableProperties::write(const AnimatableProperty& property, Component& component,
                                 float value) {
  using Kind = AnimatableProperty::Kind;
  switch (property.kind) {
    case Kind::LocalPosition:
      // The cast relies on the component having come from this same property's find; nothing here
      // checks its type.
      static_cast<Transform&>(component).localPosition[property.axis] = value;
      return;
    case Kind::LocalScale:
      static_cast<Transform&>(component).localScale[property.axis] = value;
      return;
    case Kind::Active:
      component.gameObject().setActive(value >= 0.5f);
      return;
    case Kind::Custom:
      property.set(component, value);
      return;
  }
}

const AnimatableProperty* AnimatableProperties::find(std::string_view name) const {
  // Map entries stay at their address when others are added, so an animator can hold on to the
  // returned pointer.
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

#pragma once
// Floats that animation clips may write on components of the objects below an animator. Each entry
// names a property ("localPosition.x", "CanvasGroup.alpha") and knows how to find its component on
// an object and set the value, so modules such as the UI add their own properties without the
// animator knowing their types. Local Euler angles are not in the table: the animator combines the
// three axes into one rotation itself.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"

namespace platform {

/// How a clip writes one float property.
struct AnimatableProperty {
  /// The transform's own fields, which the animator writes directly; Custom goes through `set`.
  enum class Kind : unsigned char { Custom, LocalPosition, LocalScale, Active };

  std::string name;
  Kind kind = Kind::Custom;
  /// The vector component (0..2) for LocalPosition and LocalScale.
  int axis = 0;
  /// The component of the property's type on `object`, or nullptr.
  std::function<Component*(GameObject& object)> find;
  /// Writes the animated value into the component `find` returned.
  std::function<void(Component& component, float value)> set;
};

/// The process-wide table of animatable float properties.
class AnimatableProperties {
 public:
  static AnimatableProperties& instance();

  /// Registers (or replaces) a property of component type T.
  template <class T>
  void add(const std::string& name, std::function<void(T&, float)> set) {
    AnimatableProperty& property = properties_[name];
    property.name = name;
    property.kind = AnimatableProperty::Kind::Custom;
    property.find = [](GameObject& object) -> Component* { return object.getComponent<T>(); };
    property.set = [set = std::move(set)](Component& c, float value) {
      set(static_cast<T&>(c), value);
    };
  }

  /// Writes `value` into `component` (found by the property's `find`): the built-in transform
  /// fields directly, the others through their `set`.
  static void write(const AnimatableProperty& property, Component& component, float value);

  /// The property with this name, or nullptr.
  const AnimatableProperty* find(std::string_view name) const;
  /// Axis 0..2 when `name` is "localEulerAngles.x/y/z", else -1.
  static int eulerAxis(std::string_view name);
  /// True when a clip may animate `name` (a registered property or a local Euler angle).
  bool known(std::string_view name) const { return eulerAxis(name) >= 0 || find(name) != nullptr; }

 private:
  AnimatableProperties();
  // A built-in transform property, written by kind rather than through a std::function.
  void addTransformField(const std::string& name, AnimatableProperty::Kind kind, int axis);

  std::map<std::string, AnimatableProperty, std::less<>> properties_;
};

}  // namespace platform

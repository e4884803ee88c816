#pragma once
// Field reflection. Each component and record lists its fields once:
//   template <class V> void visit(V& v) { v("lives", lives); v("damage", damage); }
// Through it the scene loader fills fields from data, instantiate copies fields and re-points
// references, and the scene dump prints a component.

#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {

class GameObject;
class Component;

/// Visitor used only to detect visitable types.
struct VisitProbe {
  template <class F>
  void operator()(const char*, F&) {}
};

/// A type with a `visit(V&)` member listing its fields.
template <class T>
concept Visitable = requires(T& t, VisitProbe& probe) {
  t.visit(probe);
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

/// Maps originals to copies while a hierarchy is instantiated.
struct RefRemap {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;

  template <class T>
  void remap(Ref<T>& ref) const {
    T* raw = ref.get();
    if (!raw) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      auto it = objects.find(raw);
      if (it != objects.end()) ref.reset(it->second);
    } else {
      auto it = components.find(raw);
      if (it != components.end()) ref.reset(static_cast<T*>(it->second));
    }
  }
};

/// A value that keeps a reference outside its visited fields (a control's bound call keeps its
/// target) and re-points it itself when it is copied.
template <class T>
concept SelfRemapping = requires(T& t, const RefRemap& map) {
  t.remapRefs(map);
};

/// Re-points every reference inside a value (fields, vectors, nested records) after a copy.
struct RemapVisitor {
  const RefRemap& map;

  template <class F>
  void operator()(const char*, F& field) {
    apply(field);
  }
  template <class F>
  void apply(F& field) {
    if constexpr (IsRef<F>::value) {
      map.remap(field);
    } else if constexpr (SelfRemapping<F>) {
      field.remapRefs(map);
    } else if constexpr (IsVector<F>::value) {
      if constexpr (!std::is_same_v<typename F::value_type, bool>) {
        for (auto& element : field)
          apply(element);
      }
    } else if constexpr (Visitable<F>) {
      field.visit(*this);
    }
  }
};

/// Copies the visited fields of `source` into `target` (same type); field offsets are taken from
/// the target's visit, so visit must list direct members only.
template <class T>
struct CopyVisitor {
  const T& source;
  T& target;
  template <class F>
  void operator()(const char*, F& field) {
    const auto offset =
        reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&target);
    field = *reinterpret_cast<const F*>(reinterpret_cast<const char*>(&source) + offset);
  }
};

}  // namespace platform

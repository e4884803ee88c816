#pragma once
// A control's call of an operation by name: target object, "Component.operation", optional
// argument. Resolved when the scene loads; an unknown component or operation is a load error.

#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/core/Operation.h"
#include "platform/core/Ref.h"

namespace platform {

struct ComponentType;

/// One bound call, e.g. {"target": "Canvas/Controller", "call": "CharacterPlacement.startBattle"}.
struct OperationBinding {
  Ref<GameObject> target;
  std::string call;
  OperationArg arg;
  const ComponentType* componentType = nullptr;
  const Operation* operation = nullptr;

  /// Calls the operation on the target's component; false when the target is gone.
  bool invoke() const;
  /// Calls it with an argument supplied by the control (a dropdown's value), when the operation
  /// takes one and the binding has none of its own.
  bool invokeWith(const OperationArg& controlValue) const;
  /// In a copied hierarchy, a call aimed inside the original is aimed at the same object of the
  /// copy.
  void remapRefs(const RefRemap& map) { map.remap(target); }
};

template <>
struct FieldCodec<OperationBinding> {
  static void read(const Json& v, OperationBinding& f, ReadContext& context);
  static Json write(const OperationBinding& f);
};

}  // namespace platform

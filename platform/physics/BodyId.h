#pragma once
// Handle to a body of a PhysicsWorld: a slot index plus the slot's generation, so a handle kept
// after its body was destroyed resolves to nothing instead of to whatever reused the slot.

#include <cstdint>

namespace platform {

/// Handle to a physics body; generation 0 is the null handle.
struct BodyId {
  /// Slot of the body inside its world.
  uint32_t index = 0;
  /// Slot generation at creation; grows each time the slot is freed.
  uint32_t generation = 0;

  /// True for the default-constructed handle that names no body.
  bool isNull() const { return generation == 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

}  // namespace platform

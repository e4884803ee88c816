#pragma once
// Crowd agents are named by slot index + generation: the generation grows when a slot is reused, so
// the handle of a removed agent resolves to nothing.

#include <cstdint>

namespace platform {

/// Names one agent of a NavCrowd; generation 0 is the null handle.
struct NavAgentHandle {
  uint32_t index = 0;
  uint32_t generation = 0;

  /// True for the null handle (which never names an agent).
  bool isNull() const { return generation == 0; }
  friend bool operator==(const NavAgentHandle&, const NavAgentHandle&) = default;
};

}  // namespace platform

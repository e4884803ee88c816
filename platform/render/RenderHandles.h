#pragma once
// Handles to GPU resources owned by a Renderer: slot index + generation, so a handle kept after its
// resource was destroyed (or its slot reused) resolves to nothing instead of to a stranger.

#include <cstdint>

namespace platform {

/// A mesh uploaded to a Renderer. The default value is the empty handle.
struct MeshHandle {
  std::uint32_t index = 0;  ///< slot + 1; 0 means empty
  std::uint32_t generation = 0;

  /// True unless this is the empty handle (a non-empty handle may still be stale).
  explicit operator bool() const { return index != 0; }
  friend bool operator==(const MeshHandle&, const MeshHandle&) = default;
};

/// A texture owned by a Renderer. The default value is the empty handle.
struct TextureHandle {
  std::uint32_t index = 0;  ///< slot + 1; 0 means empty
  std::uint32_t generation = 0;

  /// True unless this is the empty handle (a non-empty handle may still be stale).
  explicit operator bool() const { return index != 0; }
  friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

}  // namespace platform

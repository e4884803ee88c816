#pragma once
// Rays from a camera through screen points and the way back, with the renderer's projection
// (vertical field of view, aspect of the screen) and the input's screen convention (pixels,
// origin bottom-left, y up). The placement controllers point into the scene with these.

#include <optional>

#include "platform/core/Math.h"

namespace platform {
class Camera;
}

namespace game {

/// A ray: origin and unit direction, world units.
struct CameraRay {
  platform::Vec3 origin{0.0f};
  platform::Vec3 direction{0.0f, 0.0f, 1.0f};

  /// The ray from `camera` through a screen point (pixels, origin bottom-left) of a screen of
  /// `screenSize` pixels.
  static CameraRay throughScreenPoint(const platform::Camera& camera, platform::Vec2 screenPoint,
                                      platform::Vec2 screenSize);
  /// Where a world point shows on that screen (pixels, origin bottom-left); nullopt behind the
  /// camera.
  static std::optional<platform::Vec2> worldToScreenPoint(const platform::Camera& camera,
                                                          const platform::Vec3& world,
                                                          platform::Vec2 screenSize);
};

}  // namespace game

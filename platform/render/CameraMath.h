#pragma once
// Matrices for the game's axes (y up, +z forward, +x right) on top of GL's clip space, and the
// frustum test used for culling. The view matrix mirrors z, so front faces wind clockwise on
// screen.

#include <array>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/RenderFrame.h"

namespace platform {

/// World → view space for an eye at `position` looking along rotation * +z.
glm::mat4 viewMatrix(glm::vec3 position, glm::quat rotation);

/// View → clip space of the camera for a viewport width / height ratio.
glm::mat4 projectionMatrix(const CameraView& camera, float aspect);

/// Rotation that looks along `forward` (need not be unit length) with `up` as the up hint.
glm::quat lookAlong(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});

/// Where a world point lands in a viewport: pixels from the top-left corner (x right, y down), and
/// z the depth in [0, 1]. Nullopt when the point is behind the eye.
std::optional<glm::vec3> worldToScreen(const CameraView& camera, glm::ivec2 viewport,
                                       glm::vec3 world);

/// Six planes (inward normals) of a view volume.
struct Frustum {
  std::array<glm::vec4, 6> planes{};

  /// The volume of a view-projection matrix.
  static Frustum fromMatrix(const glm::mat4& viewProjection);
  /// False only when the sphere lies wholly outside one plane.
  bool intersectsSphere(glm::vec3 center, float radius) const;
};

}  // namespace platform

#pragma once
// Fitting the directional light's shadow maps to slices of the camera's view. Pure math, so it is
// tested without a GL context.

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/MeshData.h"
#include "platform/render/RenderFrame.h"

namespace platform {

/// One shadow map's volume: an orthographic box along the light that covers a slice of the view.
struct ShadowCascade {
  glm::mat4 viewProjection{1.0f};  ///< world → light clip space
  float splitNear = 0.0f;          ///< camera depth (world units along its forward) where it begins
  float splitFar = 0.0f;           ///< camera depth where the next cascade takes over
  float texelSize = 0.0f;          ///< world units covered by one shadow texel

  /// Light-space box for culling: x, y bounds and the far depth (anything nearer the light counts).
  glm::mat3 lightRotation{1.0f};  ///< world → light axes (x, y across, z along the light)
  glm::vec2 low{0.0f};
  glm::vec2 high{0.0f};
  float farDepth = 0.0f;

  /// True when a sphere can throw shadow into this cascade.
  bool mayShadow(glm::vec3 center, float radius) const;
};

/// Fractions of the shadow distance where cascades end, for 0 (one map), 2 or 4 cascades.
std::vector<float> cascadeSplits(int cascades);

/// The cascades for this camera, light and setting. `casters` bounds everything that casts, so the
/// light's near plane reaches them; without it the box reaches one slice radius further.
std::vector<ShadowCascade> computeShadowCascades(const CameraView& camera, float aspect,
                                                 const ShadowSettings& settings,
                                                 glm::vec3 lightDirection,
                                                 std::optional<BoundingSphere> casters = {});

}  // namespace platform

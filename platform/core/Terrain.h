#pragma once
// Height-field ground shared by the renderer, the physics world and the navmesh bake: a square of
// samples centred on the object's position, with gentle procedural relief or explicit heights.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

/// A height field centred on its object (rotation and scale of the object are ignored).
class Terrain : public Component {
 public:
  Vec2 size{240.0f, 240.0f};     ///< extent along x and z, world units
  int resolution = 121;          ///< samples per side (≥ 2)
  float reliefAmplitude = 0.0f;  ///< peak height of the procedural relief, world units
  float reliefScale = 40.0f;     ///< wavelength of the relief, world units
  uint32_t seed = 1;             ///< relief pattern
  float flatRadius = 0.0f;       ///< relief fades to flat within this distance of the centre
  std::vector<float>
      heights;  ///< explicit heights (resolution², row-major along x); overrides relief

  template <class V>
  void visit(V& v) {
    v("size", size);
    v("resolution", resolution);
    v("reliefAmplitude", reliefAmplitude);
    v("reliefScale", reliefScale);
    v("seed", seed);
    v("flatRadius", flatRadius);
    v("heights", heights);
  }

  /// Most samples per side a terrain may have (about 67 MB of samples at the top).
  static constexpr int kMaxResolution = 4097;
  /// Throws FieldError naming the field when the resolution lies outside 2 … kMaxResolution, the
  /// size is not positive and finite, or explicit heights do not number resolution².
  void checkFields() const;

  /// Height of sample (ix, iz) relative to the object, world units.
  float sample(int ix, int iz) const;
  /// World height of the ground at world (x, z), bilinear between samples; the object's height
  /// outside the square.
  float heightAt(float worldX, float worldZ) const;
  /// Distance between samples, world units.
  Vec2 spacing() const;
  /// World position of the square's (−x, −z) corner at the object's height.
  Vec3 minCorner() const;
  /// Every sample height, row-major along x (resolution² values), computed once.
  const std::vector<float>& samples() const;
  /// Triangles of the surface in world space (for the navmesh bake).
  void triangles(std::vector<float>& vertices, std::vector<int>& indices) const;

 private:
  mutable std::vector<float> cache_;
  mutable uint64_t cacheKey_ = 0;
};

/// Registers Terrain with the component registry.
void registerTerrainComponent();

}  // namespace platform

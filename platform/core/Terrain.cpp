#include "platform/core/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

// Deterministic lattice noise in [-1, 1].
float lattice(int x, int z, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
}

float smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

float valueNoise(float x, float z, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int z0 = static_cast<int>(std::floor(z));
  const float fx = smooth(x - static_cast<float>(x0));
  const float fz = smooth(z - static_cast<float>(z0));
  const float a = lattice(x0, z0, seed), b = lattice(x0 + 1, z0, seed);
  const float c = lattice(x0, z0 + 1, seed), d = lattice(x0 + 1, z0 + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}

uint64_t keyOf(const Terrain& t) {
  uint64_t k = static_cast<uint64_t>(t.resolution) * 1000003u + t.seed;
  auto mix = [&k](float f) {
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(f));
    std::memcpy(&bits, &f, sizeof(bits));
    k = (k ^ bits) * 1099511628211ull;
  };
  mix(t.size.x);
  mix(t.size.y);
  mix(t.reliefAmplitude);
  mix(t.reliefScale);
  mix(t.flatRadius);
  k ^= t.heights.size() * 7919u;
  for (float h : t.heights)
    mix(h);
  return k | 1u;
}

}  // namespace

Vec2 Terrain::spacing() const {
  const float steps = static_cast<float>(std::max(resolution, 2) - 1);
  return {size.x / steps, size.y / steps};
}

Vec3 Terrain::minCorner() const {
  const Vec3 p = transform().position();
  return {p.x - size.x * 0.5f, p.y, p.z - size.y * 0.5f};
}

const std::vector<float>& Terrain::samples() const {
  const uint64_t key = keyOf(*this);
  if (key == cacheKey_ && !cache_.empty()) return cache_;
  const int n = std::max(resolution, 2);
  cache_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
  if (heights.size() == cache_.size()) {
    cache_ = heights;
  } else if (reliefAmplitude != 0.0f) {
    const Vec2 step = spacing();
    for (int iz = 0; iz < n; ++iz) {
      for (int ix = 0; ix < n; ++ix) {
        const float x = static_cast<float>(ix) * step.x - size.x * 0.5f;
        const float z = static_cast<float>(iz) * step.y - size.y * 0.5f;
        const float s = std::max(reliefScale, 1e-3f);
        float h = valueNoise(x / s, z / s, seed) * 0.7f +
                  valueNoise(x / s * 2.3f, z / s * 2.3f, seed + 17) * 0.3f;
        if (flatRadius > 0.0f) {
          const float r = std::sqrt(x * x + z * z);
          h *= std::clamp((r - flatRadius) / std::max(flatRadius * 0.5f, 1.0f), 0.0f, 1.0f);
        }
        cache_[static_cast<size_t>(iz) * static_cast<size_t>(n) + static_cast<size_t>(ix)] =
            h * reliefAmplitude;
      }
    }
  }
  cacheKey_ = key;
  return cache_;
}

float Terrain::sample(int ix, int iz) const {
  const int n = std::max(resolution, 2);
  ix = std::clamp(ix, 0, n - 1);
  iz = std::clamp(iz, 0, n - 1);
  return samples()[static_cast<size_t>(iz) * static_cast<size_t>(n) + static_cast<size_t>(ix)];
}

float Terrain::heightAt(float worldX, float worldZ) const {
  const Vec3 corner = minCorner();
  const Vec2 step = spacing();
  const float gx = (worldX - corner.x) / step.x;
  const float gz = (worldZ - corner.z) / step.y;
  const int n = std::max(resolution, 2);
  if (gx < 0.0f || gz < 0.0f || gx > static_cast<float>(n - 1) || gz > static_cast<float>(n - 1))
    return corner.y;
  const int ix = std::min(static_cast<int>(gx), n - 2);
  const int iz = std::min(static_cast<int>(gz), n - 2);
  const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
  const float a = sample(ix, iz), b = sample(ix + 1, iz);
  const float c = sample(ix, iz + 1), d = sample(ix + 1, iz + 1);
  return corner.y + (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}

void Terrain::triangles(std::vector<float>& vertices, std::vector<int>& indices) const {
  const int n = std::max(resolution, 2);
  const Vec3 corner = minCorner();
  const Vec2 step = spacing();
  const int base = static_cast<int>(vertices.size() / 3);
  for (int iz = 0; iz < n; ++iz) {
    for (int ix = 0; ix < n; ++ix) {
      vertices.push_back(corner.x + static_cast<float>(ix) * step.x);
      vertices.push_back(corner.y + sample(ix, iz));
      vertices.push_back(corner.z + static_cast<float>(iz) * step.y);
    }
  }
  for (int iz = 0; iz + 1 < n; ++iz) {
    for (int ix = 0; ix + 1 < n; ++ix) {
      const int i0 = base + iz * n + ix, i1 = i0 + 1, i2 = i0 + n, i3 = i2 + 1;
      // Counter-clockwise seen from above (+y), as Recast expects for walkable faces.
      indices.insert(indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
}

void registerTerrainComponent() {
  ComponentRegistry::instance().add<Terrain>("Terrain");
}

void Terrain::checkFields() const {
  if (resolution < 2 || resolution > kMaxResolution)
    throw FieldError("resolution: must be 2 … " + std::to_string(kMaxResolution));
  if (!(size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y)))
    throw FieldError("size: must be positive");
  if (!heights.empty() &&
      heights.size() != static_cast<size_t>(resolution) * static_cast<size_t>(resolution))
    throw FieldError("heights: must hold resolution² values");
}

}  // namespace platform

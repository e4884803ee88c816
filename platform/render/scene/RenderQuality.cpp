#include "platform/render/scene/RenderQuality.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

struct Preset {
  bool shadows;
  float shadowDistance;
  int shadowCascades;
  int shadowResolution;
  int msaaSamples;
  int vsync;
  int textureReduction;
  TextureFiltering anisotropic;
  int blendWeights;
  float particleScale;
};

// From a phone's worth of work to everything on. The lowest levels skip what costs fill rate
// (samples, shadow maps) first, since that is what software rendering runs short of.
constexpr std::array<Preset, 6> kPresets{{
    {false, 15.0f, 0, 512, 0, 0, 1, TextureFiltering::Off, 1, 0.25f},       // Very Low
    {true, 20.0f, 0, 1024, 0, 0, 0, TextureFiltering::Off, 2, 0.5f},        // Low
    {true, 40.0f, 2, 1024, 0, 1, 0, TextureFiltering::On, 2, 0.75f},        // Medium
    {true, 60.0f, 2, 2048, 2, 1, 0, TextureFiltering::On, 2, 1.0f},         // High
    {true, 80.0f, 4, 2048, 4, 1, 0, TextureFiltering::On, 4, 1.0f},         // Very High
    {true, 150.0f, 4, 4096, 8, 1, 0, TextureFiltering::ForcedOn, 4, 1.0f},  // Ultra
}};

}  // namespace

RenderQuality& RenderQuality::current() {
  static RenderQuality quality = preset(3);
  return quality;
}

const std::vector<std::string>& RenderQuality::levelNames() {
  static const std::vector<std::string> names{"Very Low", "Low",       "Medium",
                                              "High",     "Very High", "Ultra"};
  return names;
}

RenderQuality RenderQuality::preset(int level) {
  RenderQuality quality;
  quality.level = std::clamp(level, 0, static_cast<int>(kPresets.size()) - 1);
  const Preset& p = kPresets[static_cast<std::size_t>(quality.level)];
  quality.shadows = p.shadows;
  quality.shadowDistance = p.shadowDistance;
  quality.shadowCascades = p.shadowCascades;
  quality.shadowResolution = p.shadowResolution;
  quality.msaaSamples = p.msaaSamples;
  quality.vsync = p.vsync;
  quality.textureReduction = p.textureReduction;
  quality.anisotropic = p.anisotropic;
  quality.blendWeights = p.blendWeights;
  quality.particleScale = p.particleScale;
  return quality;
}

void RenderQuality::setLevel(int newLevel) {
  const std::optional<Color> ambient = ambientLight;
  *this = preset(newLevel);
  ambientLight = ambient;
}

}  // namespace platform

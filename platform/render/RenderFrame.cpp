#include "platform/render/RenderFrame.h"

namespace platform {

std::optional<ShaderKind> shaderFromName(std::string_view name) {
  if (name == "Standard") return ShaderKind::Standard;
  if (name == "Unlit/UnlitAlphaWithFade") return ShaderKind::UnlitAlphaWithFade;
  return std::nullopt;
}

std::optional<SurfacePattern> surfacePatternFromName(std::string_view name) {
  if (name.empty()) return SurfacePattern::None;
  if (name == "sand") return SurfacePattern::SandRipples;
  if (name == "grass") return SurfacePattern::Grass;
  if (name == "meadow") return SurfacePattern::Meadow;
  if (name == "flagstones") return SurfacePattern::Flagstones;
  return std::nullopt;
}

}  // namespace platform

#include "platform/render/RenderFrame.h"

namespace platform {

std::optional<ShaderKind> shaderFromName(std::string_view name) {
  if (name == "Standard") return ShaderKind::Standard;
  if (name == "Unlit/UnlitAlphaWithFade") return ShaderKind::UnlitAlphaWithFade;
  return std::nullopt;
}

}  // namespace platform

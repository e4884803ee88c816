#pragma once
// How well each text of a frame's interface stands out from what is drawn behind it: the frame is
// drawn once as it is and once without its texts; the colour each text shows at its glyphs' cores
// is compared with the picture behind the pixels its glyphs cover (the WCAG contrast ratio, 1 to
// 21). Whatever is drawn over a text (a shade, a fade) counts as the player sees it.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderFrame.h"

namespace platform {

class Renderer;

/// One text element of a frame as a reader sees it.
struct TextContrast {
  std::string text;
  UiRect rect;                 ///< pixels, top-left origin
  glm::vec3 textColor{0.0f};   ///< drawn colour (its alpha laid over the background), 0 … 1
  glm::vec3 background{0.0f};  ///< median colour behind its glyphs, 0 … 1
  float ratio = 1.0f;          ///< (lighter + 0.05) / (darker + 0.05) of relative luminance
  int pixels = 0;              ///< pixels its glyphs changed
  /// A later image at least half opaque lies over the whole text: it is behind a dialog or a
  /// shade, not meant to be read now.
  bool covered = false;
};

/// Relative luminance of an sRGB colour (components 0 … 1), as WCAG defines it.
float relativeLuminance(glm::vec3 srgb);
/// WCAG contrast ratio of two sRGB colours: 1 (the same) to 21 (black on white).
float contrastRatio(glm::vec3 a, glm::vec3 b);

/// Every text element of `frame` that shows at least one pixel at this size, in draw order.
std::vector<TextContrast> measureTextContrast(Renderer& renderer, const RenderFrame& frame,
                                              glm::ivec2 size);

}  // namespace platform

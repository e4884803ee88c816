/*
 * Loads the shared font atlas and gives ui::Text a callback that measures through it. The callback
 * keeps a reference to the atlas, so the atlas lives at least as long as the callback.
 */
#include "platform/render/FontMetrics.h"

#include <spdlog/spdlog.h>

#include "platform/render/FontAtlas.h"
#include "platform/ui/Text.h"

namespace platform {

bool installFontMetrics(const std::filesystem::path& fontDirectory) {
  std::string error;
  std::shared_ptr<const FontAtlas> regular =
      FontAtlas::shared(fontDirectory / "DejaVuSans.ttf", &error);
  if (!regular) {
    spdlog::warn("UI text is measured by estimate: {}", error);
    return false;
  }
  ui::Text::setMeasure([regular](std::string_view text, int fontSize, const std::string&) {
    return regular->measure(text, static_cast<float>(fontSize));
  });
  return true;
}

}  // namespace platform

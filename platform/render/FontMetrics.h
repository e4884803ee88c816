#pragma once
// The game font's metrics for UI layout. Installed in every mode, window or headless, so layout
// (and with it where recorded clicks land) is the same whether or not anything is drawn.

#include <filesystem>

namespace platform {

/// Makes ui::Text measure with DejaVuSans.ttf from `fontDirectory`, as the renderer lays text out.
/// False (and the fixed-advance estimate stays) when the font cannot be read.
bool installFontMetrics(const std::filesystem::path& fontDirectory);

}  // namespace platform

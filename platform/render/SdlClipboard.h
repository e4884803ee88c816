#pragma once
// The desktop clipboard through SDL (the windowed game installs it for the services).

#include <string>

namespace platform {

/// Puts `text` on the desktop clipboard; false when SDL refuses it.
bool setSdlClipboardText(const std::string& text);

}  // namespace platform

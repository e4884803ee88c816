/*
 * Hands text to SDL's clipboard up to its first NUL, logging SDL's error on refusal.
 */
#include "platform/render/SdlClipboard.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace platform {

bool setSdlClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  spdlog::warn("The clipboard did not take the text: {}", SDL_GetError());
  return false;
}

}  // namespace platform

#include "game/placement/ReplaySaver.h"

#include <spdlog/spdlog.h>

#include "platform/input/ReplayArchive.h"

namespace game {

void ReplaySaver::saveReplay() {
  const platform::ReplayArchive::Saved saved = platform::ReplayArchive::saveCurrent();
  std::string message;
  if (saved.file) {
    spdlog::info("Replay saved to {}", saved.file->string());
    message = "Replay saved: " + saved.file->filename().string();
  } else {
    spdlog::warn("Replay not saved: {}", saved.error);
    message = "Replay not saved: " + saved.error;
  }
  if (platform::ui::Text* text = status.get()) text->setText(message);
}

}  // namespace game

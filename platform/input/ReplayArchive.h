#pragma once
// The recording of the scene being played, for the player who wants to keep it: the game's
// executable records every scene from its load, and a "Save replay" button asks for it here.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/input/InputRecording.h"

namespace platform {

/// Where the running scene's recording can be had.
class ReplayArchive {
 public:
  /// File ending of saved replays.
  static constexpr const char* kExtension = ".ironfield-replay";

  /// The recording of the running scene so far, from whoever keeps it (the executable); empty
  /// source: none is kept in this run.
  static void setSource(std::function<std::optional<InputRecording>()> source);
  /// The recording so far, or nothing when no scene is being recorded.
  static std::optional<InputRecording> current();

  /// Writes the recording so far into `folder` (made if needed) as
  /// "<scene>-<YYYYMMDD-HHMMSS>.ironfield-replay"; the file's path, or an error message.
  struct Saved {
    std::optional<std::filesystem::path> file;
    std::string error;
  };
  static Saved saveCurrent(const std::filesystem::path& folder);
  /// The same into folder(); an error when no folder is set.
  static Saved saveCurrent();

  /// Where saved replays go (the executable sets "<data folder>/replays"); empty: nowhere.
  static void setFolder(std::filesystem::path folder) { folderPath() = std::move(folder); }
  static const std::filesystem::path& folder() { return folderPath(); }

 private:
  static std::function<std::optional<InputRecording>()>& source();
  static std::filesystem::path& folderPath() {
    static std::filesystem::path path;
    return path;
  }
};

}  // namespace platform

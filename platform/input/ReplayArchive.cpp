#include "platform/input/ReplayArchive.h"

#include <ctime>
#include <system_error>

namespace platform {

std::function<std::optional<InputRecording>()>& ReplayArchive::source() {
  static std::function<std::optional<InputRecording>()> keeper;
  return keeper;
}

void ReplayArchive::setSource(std::function<std::optional<InputRecording>()> from) {
  source() = std::move(from);
}

std::optional<InputRecording> ReplayArchive::current() {
  return source() ? source()() : std::nullopt;
}

ReplayArchive::Saved ReplayArchive::saveCurrent() {
  if (folder().empty()) return {std::nullopt, "this run has no data folder to keep replays in"};
  return saveCurrent(folder());
}

ReplayArchive::Saved ReplayArchive::saveCurrent(const std::filesystem::path& folder) {
  const std::optional<InputRecording> recording = current();
  if (!recording) return {std::nullopt, "this run keeps no recording to save"};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return {std::nullopt, folder.string() + ": " + error.message()};
  // The scene's name, kept to characters that are safe in a file name.
  std::string scene = recording->header.scene.value_or("replay");
  for (char& c : scene) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) c = '-';
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = folder / (scene + "-" + stamp + kExtension);
  // Two saves in one second get their own files.
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder / (scene + "-" + stamp + "-" + std::to_string(n) + kExtension);
  if (!recording->save(file)) return {std::nullopt, file.string() + ": cannot be written"};
  return {file, {}};
}

}  // namespace platform

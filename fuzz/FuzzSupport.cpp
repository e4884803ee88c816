#include "fuzz/FuzzSupport.h"

#include <fstream>

#include <spdlog/spdlog.h>
#include <unistd.h>

#include "app/HeadlessEngine.h"

namespace fuzz {

void setUp() {
  spdlog::set_level(spdlog::level::off);
  app::setUpHeadlessEngine();
}

std::filesystem::path scratchFile(const std::string& fileName, std::string_view content) {
  // Memory-backed where there is one: loaders read the file back on every run.
  static const std::filesystem::path folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::filesystem::path made = base / ("ironfield-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  const std::filesystem::path file = folder / fileName;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

}  // namespace fuzz

#pragma once
// What every fuzz target shares: quiet logging, the game's assets as the resource root, and a
// scratch file for loaders that read from disk.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

/// Silences the log (a refused input logs an error on every run) and sets the engine up headless
/// as the game's tests run it: every component type, the game's assets as the resource root (names
/// in the input resolve as in the game), a store in memory, audio off.
void setUp();

/// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Writes the input to a scratch file of this process with this file name and returns its path.
std::filesystem::path scratchFile(const std::string& fileName, std::string_view content);

}  // namespace fuzz

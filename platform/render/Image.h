#pragma once
// An RGBA8 picture in memory, top row first, and its PNG/JPEG file round trip (stb_image).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// RGBA8 pixels, 4 bytes per pixel, rows from the top of the picture down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  /// A width × height picture filled with one colour.
  static Image filled(int width, int height, glm::u8vec4 color);

  /// True when there are no pixels.
  bool empty() const { return width <= 0 || height <= 0; }
  /// The pixel at column x, row y (0, 0 is the top-left corner).
  glm::u8vec4 pixel(int x, int y) const;
  /// Sets the pixel at column x, row y.
  void setPixel(int x, int y, glm::u8vec4 color);
};

/// Reads a PNG or JPEG file as RGBA8; nullopt (and a reason in `error`) when it cannot be read.
std::optional<Image> loadImage(const std::filesystem::path& path, std::string* error = nullptr);

/// Writes the picture as a PNG file; false when the file cannot be written.
[[nodiscard]] bool savePng(const Image& image, const std::filesystem::path& path);

}  // namespace platform

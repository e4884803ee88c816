/*
 * Holds pictures as a flat RGBA byte array and moves them to and from files through stb. Loading
 * copies the decoded pixels into a vector that the Image owns, and saving hands that vector
 * straight to the PNG writer. Pixel access relies on rgba holding width × height × 4 bytes.
 */
#include "platform/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cassert>
#include <cstring>

namespace platform {

Image Image::filled(int width, int height, glm::u8vec4 color) {
  Image image;
  image.width = width;
  image.height = height;
  // The cast comes first so the product is computed in size_t and not in int.
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    std::memcpy(&image.rgba[i], &color[0], 4);
  return image;
}

glm::u8vec4 Image::pixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width && y < height);
  // Byte offset of the pixel: with width 10, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, glm::u8vec4 color) {
  assert(x >= 0 && y >= 0 && x < width && y < height);
  std::memcpy(&rgba[(static_cast<std::size_t>(y) * width + x) * 4], &color[0], 4);
}

std::optional<Image> loadImage(const std::filesystem::path& path, std::string* error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 makes stb expand any file to RGBA; `channels` receives the file's own count.
  stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    if (error != nullptr) *error = path.string() + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

bool savePng(const Image& image, const std::filesystem::path& path) {
  if (image.empty()) return false;
  return stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

}  // namespace platform

#pragma once
// Pictures for UI images. A sprite names its texture and the part of it to show; the pixels of the
// texture are kept in memory so the renderer can upload them when it first draws the sprite.
// Sprites load by name from "<name>.png" anywhere under assets/.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Resources.h"  // codec of sprite fields
#include "platform/core/Math.h"

namespace platform::ui {

/// RGBA8 pixels of a texture, 4 bytes per pixel, rows from the top of the picture down.
struct SpritePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// A texture, or a part of one, to draw in a UI rectangle.
struct Sprite {
  /// Resource name, written in scene files.
  std::string name;
  /// Name of the texture the pixels come from.
  std::string texture;
  /// Part of the texture shown: x, y, width, height as fractions, origin at the bottom-left.
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  /// Size of the shown part in pixels.
  Vec2 size{0.0f};
  /// The whole texture, shared by the sprites cut from it.
  std::shared_ptr<const SpritePixels> pixels;
};

/// Reads a PNG (or any format stb_image knows) as a sprite covering the whole picture; throws
/// ResourceError naming the file.
std::shared_ptr<Sprite> loadSprite(const std::filesystem::path& file);
/// A sprite over pixels made in memory (generated pictures, tests).
std::shared_ptr<Sprite> makeSprite(std::string name, SpritePixels pixels);
/// Registers the ".png" loader with Resources.
void registerSpriteLoader();

}  // namespace platform::ui

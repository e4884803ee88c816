#include "platform/ui/Sprite.h"

#include <stb/stb_image.h>

#include "platform/assets/Resources.h"

namespace platform::ui {

std::shared_ptr<Sprite> makeSprite(std::string name, SpritePixels pixels) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->texture = std::move(name);
  sprite->size = {static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
  sprite->pixels = std::make_shared<const SpritePixels>(std::move(pixels));
  return sprite;
}

std::shared_ptr<Sprite> loadSprite(const std::filesystem::path& file) {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* data = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
  if (!data)
    throw ResourceError(file.string() + ": not a readable picture (" + stbi_failure_reason() + ")");
  SpritePixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(data);
  return makeSprite(file.stem().string(), std::move(pixels));
}

void registerSpriteLoader() {
  Resources::instance().registerLoader<Sprite>(
      ".png", [](const std::filesystem::path& file) { return loadSprite(file); });
}

}  // namespace platform::ui

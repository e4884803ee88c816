/*
 * Checks that PNG files become sprites, both when asked for by name and when an image in a scene
 * document names one. Each case writes its own small pictures to a temporary folder and points the
 * shared Resources instance at it, so the root must be set back before the folder is deleted.
 */
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/assets/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Sprite.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui_test;

namespace {

class SpriteTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // One folder per process: CTest runs the cases of this suite side by side.
    folder = std::filesystem::temp_directory_path() /
             ("ironfield_sprite_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // 2 × 1: a red pixel, then a half-transparent blue one.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    // The last argument is the row stride, 2 pixels × 4 bytes = 8. The writer returns 0 on
    // failure.
    ASSERT_NE(stbi_write_png((folder / "Marker.png").string().c_str(), 2, 1, 4, pixels, 8), 0);
    std::filesystem::create_directories(folder / "sprites");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything loads it.
    std::ofstream(folder / "sprites" / "Broken.png") << "not a picture";
    Resources::instance().setRoot(folder);
  }
  void TearDown() override {
    Resources::instance().setRoot(Resources::defaultRoot());
    std::filesystem::remove_all(folder);
    UiFixture::TearDown();
  }
  std::filesystem::path folder;
};

}  // namespace

TEST_F(SpriteTest, PngsLoadByNameWithTheirPixels) {
  auto sprite = Resources::instance().load<Sprite>("Marker");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "Marker");
  EXPECT_EQ(sprite->size, Vec2(2, 1));
  ASSERT_NE(sprite->pixels, nullptr);
  EXPECT_EQ(sprite->pixels->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
  // An absent picture gives null, but one that exists and cannot be decoded throws, so callers can
  // tell the two apart.
  EXPECT_EQ(Resources::instance().load<Sprite>("Missing"), nullptr);
  EXPECT_THROW(Resources::instance().loadTyped(typeid(Sprite), "Broken"), ResourceError);
}

TEST_F(SpriteTest, ImageFieldsNameTheirSprite) {
  load(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ],
      "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" },
                      { "type": "Image", "sprite": "Marker", "imageType": "Filled" } ] } ] } ] })");
  EXPECT_EQ(scene->find("Canvas/Icon")->getComponent<Image>()->sprite->texture, "Marker");
  // Inside a scene document a missing sprite fails the whole load instead of leaving a null field.
  EXPECT_THROW(load(R"({ "objects": [ { "name": "Icon", "components": [
                   { "type": "Image", "sprite": "Missing" } ] } ] })"),
               SceneLoadError);
}

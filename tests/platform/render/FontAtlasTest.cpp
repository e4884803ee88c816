/*
 * Checks text handling from UTF-8 decoding through glyph baking, measuring and line layout to the
 * vertices UiBatcher makes from text and images. The fixture gets a shared atlas for one font, and
 * most expectations are ratios or widths measured from that atlas, so they do not depend on the
 * font's exact metrics. The batcher tests compare its output with a plain layout or with
 * hand-worked rectangles. They need no graphics context, since the batches and vertices are read
 * back directly.
 */
#include "platform/render/FontAtlas.h"

#include <gtest/gtest.h>

#include "platform/render/UiBatcher.h"

namespace platform {
namespace {

const std::filesystem::path kFont =
    std::filesystem::path(IRONFIELD_ASSET_DIR) / "fonts/DejaVuSans.ttf";

class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    atlas_ = FontAtlas::shared(kFont, &error);
    // A fatal failure in SetUp keeps the test body from running, so atlas() can dereference the
    // pointer without a check.
    ASSERT_NE(atlas_, nullptr) << error;
  }
  const FontAtlas& atlas() const { return *atlas_; }

 private:
  std::shared_ptr<const FontAtlas> atlas_;
};

TEST(Utf8, DecodesOneToFourByteSequencesAndReplacesBrokenOnes) {
  struct Case {
    const char* utf8;
    std::u32string codepoints;
  };
  const Case cases[] = {
      // bytes                         code points
      {"Ab", U"Ab"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},  // été
      {"5 \xE2\x82\xAC", U"5 \u20AC"},          // euro sign
      {"\xF0\x9F\x98\x80", U"\U0001F600"},      // four bytes
      {"a\xFF"
       "b",
       U"a\uFFFDb"},                       // not a lead byte
      {"a\xC3", U"a\uFFFD"},               // cut short
      {"\xE2\x28\xA1", U"\uFFFD(\uFFFD"},  // bad continuation
  };
  // A broken sequence does not swallow the good bytes after it. In E2 28 A1 the lead byte becomes
  // one U+FFFD, 28 survives as '(' and the stray A1 becomes a second U+FFFD.
  for (const Case& c : cases)
    EXPECT_EQ(decodeUtf8(c.utf8), c.codepoints) << c.utf8;
}

TEST(FontAtlas, BadFileIsAnErrorThatNamesTheFile) {
  std::string error;
  EXPECT_EQ(FontAtlas::load("no/such/font.ttf", &error), nullptr);
  // The message has to carry the path as it was passed in.
  EXPECT_NE(error.find("no/such/font.ttf"), std::string::npos);
}

TEST_F(FontAtlasTest, BakesPrintableAsciiLatinOneAndTheEuro) {
  // 33 to 126 are the printable ASCII characters that leave a mark. Space is 32 and 127 is a
  // control code.
  for (char32_t c = 33; c < 127; ++c)
    EXPECT_TRUE(atlas().hasGlyph(c)) << static_cast<int>(c);
  EXPECT_TRUE(atlas().hasGlyph(U'\u00FC'));
  EXPECT_TRUE(atlas().hasGlyph(U'\u20AC'));
  EXPECT_FALSE(atlas().hasGlyph(U'\u4E2D'));
}

TEST_F(FontAtlasTest, WidthScalesWithTheSizeAndEmptyTextTakesNoWidth) {
  const glm::vec2 small = atlas().measure("Ironfield", 12.0f);
  const glm::vec2 large = atlas().measure("Ironfield", 36.0f);
  EXPECT_GT(small.x, 12.0f);
  // 36 / 12 = 3, and the tolerance is one percent of the larger measure.
  EXPECT_NEAR(large.x, small.x * 3.0f, 0.01f * large.x);
  EXPECT_NEAR(large.y, small.y * 3.0f, 0.01f * large.y);
  EXPECT_EQ(atlas().measure("", 20.0f).x, 0.0f);
  // A glyph the atlas lacks still takes room (as '?').
  EXPECT_NEAR(atlas().measure("\u4E2D", 20.0f).x, atlas().measure("?", 20.0f).x, 1e-4f);
}

TEST_F(FontAtlasTest, LinesBreakAtNewlinesAndAtSpacesBeforeTheWidth) {
  const TextLayout two = atlas().layout("first\nsecond", 20.0f);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_FLOAT_EQ(two.size.y, 2.0f * two.lineHeight);

  const float wordWidth = atlas().measure("word", 20.0f).x;
  // Two words and the space between them fit in 2.5 word widths while a third word does not, so
  // four words make two lines.
  const TextLayout wrapped = atlas().layout("word word word word", 20.0f, wordWidth * 2.5f);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  for (const TextLine& line : wrapped.lines)
    EXPECT_LE(line.width, wordWidth * 2.5f);
  // A word wider than the limit keeps a line to itself instead of vanishing.
  EXPECT_EQ(atlas().layout("unbreakable", 20.0f, 5.0f).lines.size(), 1u);
}

TEST_F(FontAtlasTest, TabsMoveToTheNextStopOfFourSpacesAndDrawNothing) {
  const float stop = 4.0f * atlas().measure(" ", 20.0f).x;
  // The tab takes the pen to one stop, and the two visible characters make the two quads.
  const TextLayout tabbed = atlas().layout("\t-a", 20.0f);
  ASSERT_EQ(tabbed.quads.size(), 2u);  // no '?' for the tab
  EXPECT_NEAR(tabbed.lines[0].width, stop + atlas().measure("-a", 20.0f).x, 0.5f);
  // Text shorter than a stop ends at the stop; two tabs reach the second one.
  EXPECT_NEAR(atlas().layout("a\t", 20.0f).size.x, stop, 1e-3f);
  EXPECT_NEAR(atlas().layout("\t\t", 20.0f).size.x, 2.0f * stop, 1e-3f);
}

TEST_F(FontAtlasTest, GlyphsFollowThePenInsideTheLine) {
  const TextLayout layout = atlas().layout("Hi!", 30.0f);
  ASSERT_EQ(layout.quads.size(), 3u);
  for (std::size_t i = 0; i < layout.quads.size(); ++i) {
    const GlyphQuad& q = layout.quads[i];
    // p0 is the top-left corner and p1 the bottom-right, with y growing downward.
    EXPECT_LT(q.p0.x, q.p1.x);
    EXPECT_LT(q.p0.y, q.p1.y);
    // Quads carry a margin of distance field around the glyph, a fraction of the line.
    EXPECT_GE(q.p0.y, -0.25f * layout.lineHeight);
    EXPECT_LE(q.p1.y, 1.25f * layout.lineHeight);
    if (i > 0) {
      // Left edges must strictly increase, so no two glyphs are stacked on one pen position.
      EXPECT_GT(q.p0.x, layout.quads[i - 1].p0.x);
    }
  }
}

// UI element quads: where images and aligned text land.
TEST_F(FontAtlasTest, UiTextAlignsInItsRectangle) {
  struct Case {
    TextAlignX x;
    TextAlignY y;
    float expectedLeft;  // fraction of the free width left of the text
    float expectedTop;   // fraction of the free height above it
  };
  const Case cases[] = {
      // x                   y                   left  top
      {TextAlignX::Left, TextAlignY::Top, 0.0f, 0.0f},
      {TextAlignX::Center, TextAlignY::Middle, 0.5f, 0.5f},
      {TextAlignX::Right, TextAlignY::Bottom, 1.0f, 1.0f},
  };
  // The same text laid out without a rectangle gives the block size and the first glyph's own
  // offset.
  const TextLayout plain = atlas().layout("Gold 250", 24.0f);
  for (const Case& c : cases) {
    UiElement element;
    element.rect = {{40.0f, 30.0f}, {300.0f, 100.0f}};
    element.text = UiText{};
    element.text->text = "Gold 250";
    element.text->pixelSize = 24.0f;
    element.text->alignX = c.x;
    element.text->alignY = c.y;
    UiBatcher batcher;
    // The element has no image, so the vertices are those of the text, six for the two triangles
    // of each glyph quad.
    batcher.build({element}, &atlas(), nullptr, [](TextureHandle) { return 0u; });
    ASSERT_EQ(batcher.vertices().size(), plain.quads.size() * 6);
    // The first glyph's top-left corner, moved by the alignment.
    const glm::vec2 expected =
        glm::round(element.rect.position +
                   glm::vec2(c.expectedLeft, c.expectedTop) * (element.rect.size - plain.size)) +
        plain.quads[0].p0;
    // Rounding applies to the origin of the text block before the glyph offset is added, so the
    // glyph itself may still lie at a fraction of a pixel.
    EXPECT_NEAR(batcher.vertices()[0].position.x, expected.x, 1e-3f);
    EXPECT_NEAR(batcher.vertices()[0].position.y, expected.y, 1e-3f);
  }
}

TEST_F(FontAtlasTest, UiBatchesBreakOnlyWhereTheSpriteOrClipChanges) {
  auto image = [](std::uint32_t sprite) {
    UiElement e;
    e.rect = {{0, 0}, {10, 10}};
    e.image = UiImage{};
    e.image->sprite = {sprite, 1};
    return e;
  };
  UiElement label;
  label.rect = {{0, 0}, {100, 20}};
  label.text = UiText{};
  label.text->text = "x";
  UiElement clipped = image(2);
  clipped.clip = UiRect{{0, 0}, {5, 5}};
  // sprite 1, text, sprite 1, sprite 2, sprite 2 clipped → batches: [1 text 1] [2] [2 clipped]
  const std::vector<UiElement> list = {image(1), label, image(1), image(2), clipped};
  UiBatcher batcher;
  // The resolver hands back the handle's index, so textureSlot in a batch is the sprite number.
  batcher.build(list, &atlas(), nullptr, [](TextureHandle t) { return t.index; });
  ASSERT_EQ(batcher.batches().size(), 3u);
  EXPECT_EQ(batcher.batches()[0].textureSlot, 1u);
  // Three quads of six vertices: image, the letter x, image. The text between the two uses of
  // sprite 1 does not split the batch.
  EXPECT_EQ(batcher.batches()[0].vertexCount, 18u);
  EXPECT_EQ(batcher.batches()[1].textureSlot, 2u);
  // Sprite 2 is used twice in a row, so the clip alone separates the last two batches.
  EXPECT_TRUE(batcher.batches()[2].clip.has_value());
}

TEST(UiBatcher, PartialFillShortensTheImageAndItsUvs) {
  UiElement element;
  element.rect = {{10.0f, 20.0f}, {200.0f, 50.0f}};
  element.image = UiImage{};
  element.image->fill = 0.25f;
  // The four numbers are two corners, so u runs from 0.2 to 0.6.
  element.image->uvRect = {0.2f, 0.0f, 0.6f, 1.0f};
  UiBatcher batcher;
  batcher.build({element}, nullptr, nullptr, [](TextureHandle) { return 0u; });
  ASSERT_EQ(batcher.vertices().size(), 6u);
  float right = 0.0f;
  float maxU = 0.0f;
  for (const UiVertex& v : batcher.vertices()) {
    right = std::max(right, v.position.x);
    maxU = std::max(maxU, v.uv.x);
  }
  // A quarter of 200 pixels is 50. The u range shrinks alike: 0.2 + 0.25 × 0.4 = 0.3, so the
  // sprite is cut off rather than squeezed.
  EXPECT_FLOAT_EQ(right, 10.0f + 50.0f);
  EXPECT_FLOAT_EQ(maxU, 0.3f);
}

}  // namespace
}  // namespace platform

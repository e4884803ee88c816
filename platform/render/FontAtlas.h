#pragma once
// A TrueType font baked into a signed-distance atlas (stb_truetype), and text layout on it. One
// atlas serves every text size; outlines come from the distance field. No GL here.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// A glyph quad of laid-out text: pixels from the text block's top-left corner (y down).
struct GlyphQuad {
  glm::vec2 p0{0.0f};  ///< top-left corner
  glm::vec2 p1{0.0f};  ///< bottom-right corner
  glm::vec2 uv0{0.0f};
  glm::vec2 uv1{0.0f};
};

/// One line of laid-out text.
struct TextLine {
  std::size_t firstQuad = 0;
  std::size_t quadCount = 0;
  float width = 0.0f;  ///< pixels, pen advance of the whole line
};

/// Text placed line by line, every line starting at x = 0.
struct TextLayout {
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
  float lineHeight = 0.0f;  ///< pixels from one baseline to the next
  glm::vec2 size{0.0f};     ///< widest line × (lines × line height)
};

/// The glyphs of one font in a single-channel distance atlas.
class FontAtlas {
 public:
  /// Bakes the font file; null (and the reason in `error`) when it cannot be read or parsed.
  static std::unique_ptr<FontAtlas> load(const std::filesystem::path& path,
                                         std::string* error = nullptr);
  /// The atlas of a font file, baked once per process and shared.
  static std::shared_ptr<const FontAtlas> shared(const std::filesystem::path& path,
                                                 std::string* error = nullptr);

  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  ~FontAtlas();

  /// Lays the UTF-8 text out at an em size in pixels; `maxWidth` > 0 breaks lines at spaces.
  TextLayout layout(std::string_view utf8, float pixelSize, float maxWidth = 0.0f) const;
  /// Width and height in pixels the text takes.
  glm::vec2 measure(std::string_view utf8, float pixelSize, float maxWidth = 0.0f) const {
    return layout(utf8, pixelSize, maxWidth).size;
  }

  /// Atlas size in texels.
  int width() const { return width_; }
  int height() const { return height_; }
  /// Distance values, one byte per texel, rows from the top; 128 is the glyph edge.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  /// Em size in pixels the atlas was baked at.
  float bakeSize() const { return bakeSize_; }
  /// Atlas pixels of distance per unit of the stored value (0..1): edge softness maths for shaders.
  float distanceRange() const { return 255.0f / kDistanceScale; }
  /// True when the atlas has its own glyph for the code point (others show as '?').
  bool hasGlyph(char32_t codepoint) const { return glyphs_.contains(codepoint); }

  /// Stored value grows by this much per atlas pixel of distance into the glyph.
  static constexpr float kDistanceScale = 16.0f;

 private:
  struct Glyph {
    int index = 0;        // glyph index in the font, for kerning
    glm::vec2 offset{0};  // bake pixels from the pen to the bitmap's top-left
    glm::vec2 size{0};    // bake pixels
    glm::vec2 uv0{0};
    glm::vec2 uv1{0};
    float advance = 0.0f;  // bake pixels
  };
  struct Font;

  FontAtlas();
  const Glyph& glyph(char32_t codepoint) const;

  std::unique_ptr<Font> font_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  float bakeSize_ = 0.0f;
  float ascent_ = 0.0f;   // bake pixels above the baseline
  float lineGap_ = 0.0f;  // bake pixels from one baseline to the next
};

/// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

}  // namespace platform

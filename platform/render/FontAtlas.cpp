#include "platform/render/FontAtlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace platform {
namespace {

constexpr float kBakeSize = 40.0f;  // em pixels
constexpr int kPadding = 8;         // atlas pixels of distance kept around each glyph
constexpr int kAtlasWidth = 1024;

// Printable ASCII, Latin-1 and the punctuation and symbols game text uses.
std::vector<char32_t> bakedCodepoints() {
  std::vector<char32_t> codepoints;
  for (char32_t c = 32; c < 127; ++c)
    codepoints.push_back(c);
  for (char32_t c = 160; c < 256; ++c)
    codepoints.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190,
                     0x2191, 0x2192, 0x2193, 0x2605, 0x2713, 0x2715, 0xFFFD}) {
    codepoints.push_back(c);
  }
  return codepoints;
}

}  // namespace

struct FontAtlas::Font {
  std::vector<unsigned char> ttf;  // stbtt_fontinfo points into this
  stbtt_fontinfo info{};
  float scale = 0.0f;  // font units → bake pixels
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::load(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<FontAtlas> {
    if (error != nullptr) *error = path.string() + ": " + why;
    return nullptr;
  };
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail("cannot open the font file");
  auto font = std::make_unique<Font>();
  font->ttf.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(font->ttf.data(), 0);
  if (offset < 0 || stbtt_InitFont(&font->info, font->ttf.data(), offset) == 0) {
    return fail("not a TrueType font");
  }
  font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, kBakeSize);

  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  atlas->bakeSize_ = kBakeSize;
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
  atlas->ascent_ = static_cast<float>(ascent) * font->scale;
  atlas->lineGap_ = static_cast<float>(ascent - descent + lineGap) * font->scale;

  // Shelf packing: glyphs left to right in rows as tall as the tallest glyph of the row.
  struct Bitmap {
    char32_t codepoint;
    unsigned char* data;
    int w, h, x, y;
  };
  std::vector<Bitmap> bitmaps;
  int penX = 1;
  int penY = 1;
  int rowHeight = 0;
  for (char32_t codepoint : bakedCodepoints()) {
    const int index = stbtt_FindGlyphIndex(&font->info, static_cast<int>(codepoint));
    if (index == 0 && codepoint != 0xFFFD) continue;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, index, &advance, &bearing);
    Glyph glyph;
    glyph.index = index;
    glyph.advance = static_cast<float>(advance) * font->scale;
    int w = 0;
    int h = 0;
    int xoff = 0;
    int yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&font->info, font->scale, index, kPadding, 128,
                                           kDistanceScale, &w, &h, &xoff, &yoff);
    if (sdf != nullptr) {
      if (penX + w + 1 > kAtlasWidth) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
      }
      bitmaps.push_back({codepoint, sdf, w, h, penX, penY});
      glyph.offset = {static_cast<float>(xoff), static_cast<float>(yoff)};
      glyph.size = {static_cast<float>(w), static_cast<float>(h)};
      glyph.uv0 = {static_cast<float>(penX), static_cast<float>(penY)};
      glyph.uv1 = glyph.uv0 + glyph.size;
      penX += w + 1;
      rowHeight = std::max(rowHeight, h);
    }
    atlas->glyphs_[codepoint] = glyph;
  }
  atlas->width_ = kAtlasWidth;
  atlas->height_ = 1;
  while (atlas->height_ < penY + rowHeight + 1)
    atlas->height_ *= 2;
  atlas->pixels_.assign(static_cast<std::size_t>(atlas->width_) * atlas->height_, 0);
  for (const Bitmap& b : bitmaps) {
    for (int row = 0; row < b.h; ++row) {
      std::copy_n(
          b.data + static_cast<std::size_t>(row) * b.w, b.w,
          atlas->pixels_.begin() + static_cast<std::ptrdiff_t>((b.y + row) * atlas->width_ + b.x));
    }
    stbtt_FreeSDF(b.data, nullptr);
  }
  const glm::vec2 texel(1.0f / static_cast<float>(atlas->width_),
                        1.0f / static_cast<float>(atlas->height_));
  for (auto& [codepoint, glyph] : atlas->glyphs_) {
    glyph.uv0 *= texel;
    glyph.uv1 *= texel;
  }
  atlas->font_ = std::move(font);
  return atlas;
}

std::shared_ptr<const FontAtlas> FontAtlas::shared(const std::filesystem::path& path,
                                                   std::string* error) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::shared_ptr<const FontAtlas>> cache;
  const std::lock_guard lock(mutex);
  auto found = cache.find(path);
  if (found != cache.end()) return found->second;
  std::shared_ptr<const FontAtlas> atlas = load(path, error);
  if (atlas) cache.emplace(path, atlas);
  return atlas;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t codepoint) const {
  auto found = glyphs_.find(codepoint);
  if (found != glyphs_.end()) return found->second;
  found = glyphs_.find(U'?');
  return found->second;
}

TextLayout FontAtlas::layout(std::string_view utf8, float pixelSize, float maxWidth) const {
  TextLayout result;
  const float scale = std::max(pixelSize, 0.0f) / bakeSize_;
  result.lineHeight = lineGap_ * scale;
  const std::u32string text = decodeUtf8(utf8);

  // A tab moves the pen to the next stop, every four spaces from the start of the line.
  const float tabStop = 4.0f * glyph(U' ').advance * scale;
  auto advanceOf = [&](char32_t previous, char32_t current) {
    if (current == U'\t') return tabStop;
    const Glyph& g = glyph(current);
    float kern = 0.0f;
    if (previous != 0 && previous != U'\t') {
      kern = static_cast<float>(
                 stbtt_GetGlyphKernAdvance(&font_->info, glyph(previous).index, g.index)) *
             font_->scale;
    }
    return (g.advance + kern) * scale;
  };
  auto widthOf = [&](std::u32string_view word) {
    float width = 0.0f;
    char32_t previous = 0;
    for (char32_t c : word) {
      width += advanceOf(previous, c);
      previous = c;
    }
    return width;
  };

  // Break into lines: at '\n' always, and before a word that would pass maxWidth.
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string_view paragraph(text.data() + start, end - start);
    if (maxWidth <= 0.0f) {
      lines.emplace_back(paragraph);
    } else {
      std::u32string line;
      std::size_t wordStart = 0;
      while (wordStart <= paragraph.size()) {
        std::size_t wordEnd = paragraph.find(U' ', wordStart);
        if (wordEnd == std::u32string_view::npos) wordEnd = paragraph.size();
        const std::u32string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
        std::u32string candidate =
            line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
        if (!line.empty() && widthOf(candidate) > maxWidth) {
          lines.push_back(line);
          line = std::u32string(word);
        } else {
          line = std::move(candidate);
        }
        wordStart = wordEnd + 1;
      }
      lines.push_back(line);
    }
    start = end + 1;
  }

  float baseline = ascent_ * scale;
  for (const std::u32string& line : lines) {
    TextLine placed;
    placed.firstQuad = result.quads.size();
    float penX = 0.0f;
    char32_t previous = 0;
    for (char32_t c : line) {
      if (c == U'\t') {
        if (tabStop > 0.0f) penX = (std::floor(penX / tabStop) + 1.0f) * tabStop;
        previous = 0;
        continue;
      }
      const float advance = advanceOf(previous, c);
      const Glyph& g = glyph(c);
      // Kerning moves this glyph; its own advance follows it.
      const float kern = advance - g.advance * scale;
      if (g.size.x > 0.0f) {
        GlyphQuad quad;
        quad.p0 = glm::vec2(penX + kern, baseline) + g.offset * scale;
        quad.p1 = quad.p0 + g.size * scale;
        quad.uv0 = g.uv0;
        quad.uv1 = g.uv1;
        result.quads.push_back(quad);
      }
      penX += advance;
      previous = c;
    }
    placed.quadCount = result.quads.size() - placed.firstQuad;
    placed.width = penX;
    result.size.x = std::max(result.size.x, penX);
    result.lines.push_back(placed);
    baseline += result.lineHeight;
  }
  result.size.y = result.lineHeight * static_cast<float>(result.lines.size());
  return result;
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t codepoint = 0;
    if (byte < 0x80) {
      codepoint = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1;
      codepoint = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2;
      codepoint = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3;
      codepoint = byte & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + static_cast<std::size_t>(extra) >= utf8.size()) {
      out.push_back(0xFFFD);  // cut off in the middle of a sequence
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      codepoint = (codepoint << 6) | (next & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(codepoint);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace platform

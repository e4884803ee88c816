/*
 * Measures how readable a frame's texts are by rendering the frame twice, with and without them,
 * and comparing the two pictures. Pixels that differ inside a text's rectangle are taken as its
 * glyphs. Their colours in the bare picture give the background, and those in the full picture
 * give the ink. Medians are used rather than means, so a few odd pixels barely move the result. A
 * text that changes no pixel visibly gets no entry.
 */
#include "platform/render/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

// Undoes the sRGB curve, since luminance has to be summed from linear light: a component of 0.5 is
// only about 0.214 of full light.
float linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

glm::vec3 colorAt(const Image& image, int x, int y) {
  return glm::vec3(image.pixel(x, y)) / 255.0f;
}

// A pixel the text changed: anti-aliased edges count once they differ visibly.
bool changed(const Image& with, const Image& without, int x, int y) {
  const glm::ivec4 a(with.pixel(x, y));
  const glm::ivec4 b(without.pixel(x, y));
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
}

// Reorders the values it is given and needs at least one. For an even count it returns the upper
// of the two middle values: 4, 1, 3, 2 gives 3.
float median(std::vector<float>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

float relativeLuminance(glm::vec3 srgb) {
  return 0.2126f * linear(srgb.r) + 0.7152f * linear(srgb.g) + 0.0722f * linear(srgb.b);
}

// The order of the arguments does not matter. Adding 0.05 keeps the divisor above zero and sets
// the upper limit: white on black is 1.05 / 0.05 = 21.
float contrastRatio(glm::vec3 a, glm::vec3 b) {
  const float la = relativeLuminance(glm::clamp(a, 0.0f, 1.0f));
  const float lb = relativeLuminance(glm::clamp(b, 0.0f, 1.0f));
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<TextContrast> measureTextContrast(Renderer& renderer, const RenderFrame& frame,
                                              glm::ivec2 size) {
  std::vector<TextContrast> out;
  const Image with = renderer.renderToImage(frame, size);
  // Only the texts are removed from the copy. Images stay, so the two pictures differ just where
  // text shows.
  RenderFrame bare = frame;
  for (UiElement& element : bare.ui)
    element.text.reset();
  const Image without = renderer.renderToImage(bare, size);
  if (with.empty() || without.empty()) return out;

  // Per pixel the text changed: how much, the colour behind it and the colour shown there.
  struct Touched {
    int change;
    glm::vec3 behind;
    glm::vec3 shown;
  };
  std::vector<Touched> touched;
  std::vector<float> r;
  std::vector<float> g;
  std::vector<float> b;
  const auto medianOf = [&](auto pick, std::size_t from) {
    r.clear();
    g.clear();
    b.clear();
    for (std::size_t k = from; k < touched.size(); ++k) {
      const glm::vec3 c = pick(touched[k]);
      r.push_back(c.r);
      g.push_back(c.g);
      b.push_back(c.b);
    }
    return glm::vec3(median(r), median(g), median(b));
  };
  for (std::size_t index = 0; index < frame.ui.size(); ++index) {
    const UiElement& element = frame.ui[index];
    if (!element.text || element.text->text.empty()) continue;
    glm::ivec2 low = glm::ivec2(glm::floor(element.rect.position));
    glm::ivec2 high = glm::ivec2(glm::ceil(element.rect.position + element.rect.size));
    if (element.clip) {
      low = glm::max(low, glm::ivec2(glm::floor(element.clip->position)));
      high = glm::min(high, glm::ivec2(glm::ceil(element.clip->position + element.clip->size)));
    }
    // Keeps the pixel reads inside the image. If the clip and the rectangle do not overlap, high
    // ends up at or below low on some axis and the loops find nothing.
    low = glm::clamp(low, glm::ivec2(0), size);
    high = glm::clamp(high, glm::ivec2(0), size);
    touched.clear();
    for (int y = low.y; y < high.y; ++y)
      for (int x = low.x; x < high.x; ++x) {
        if (!changed(with, without, x, y)) continue;
        const glm::ivec3 a(with.pixel(x, y));
        const glm::ivec3 c(without.pixel(x, y));
        touched.push_back({std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b),
                           colorAt(without, x, y), colorAt(with, x, y)});
      }
    // The medians below need at least one pixel.
    if (touched.empty()) continue;
    TextContrast t;
    t.text = element.text->text;
    t.rect = element.rect;
    t.pixels = static_cast<int>(touched.size());
    // Takes all touched pixels, so the sort below does not affect it.
    t.background = medianOf([](const Touched& p) { return p.behind; }, 0);
    // The ink: what shows at the glyphs' cores (the third of the pixels the text changed most),
    // so a shade or a fade drawn over the text counts as it looks, not as it was asked for.
    std::sort(touched.begin(), touched.end(),
              [](const Touched& a, const Touched& b) { return a.change < b.change; });
    // After the ascending sort the last third changed most: of 9 pixels, those from index 6 on. A
    // single pixel starts at index 0, so the range is never empty. Edge pixels, blended with the
    // background, would pull the ink towards it.
    t.textColor = medianOf([](const Touched& p) { return p.shown; }, touched.size() * 2 / 3);
    t.ratio = contrastRatio(t.textColor, t.background);
    const glm::vec2 textLow = element.rect.position;
    const glm::vec2 textHigh = textLow + element.rect.size;
    // Elements are drawn in list order, so only later ones can lie on top. One image has to cover
    // the whole rectangle by itself; several that do so together do not count.
    for (std::size_t later = index + 1; later < frame.ui.size() && !t.covered; ++later) {
      const UiElement& over = frame.ui[later];
      if (!over.image || over.image->color.a < 0.5f) continue;
      const glm::vec2 low = over.rect.position;
      const glm::vec2 high = low + over.rect.size;
      t.covered = glm::all(glm::lessThanEqual(low, textLow)) &&
                  glm::all(glm::greaterThanEqual(high, textHigh));
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace platform

#include "platform/ui/Text.h"

#include <algorithm>

namespace platform::ui {

namespace {
TextMeasureFn& installedMeasure() {
  static TextMeasureFn measure;
  return measure;
}
}  // namespace

void Text::setMeasure(TextMeasureFn measure) {
  installedMeasure() = std::move(measure);
}

Vec2 Text::measure(std::string_view text, int fontSize, const std::string& font) {
  if (const TextMeasureFn& m = installedMeasure()) return m(text, fontSize, font);
  return estimate(text, fontSize);
}

Vec2 Text::estimate(std::string_view text, int fontSize) {
  int lines = 1;
  int longest = 0;
  int current = 0;
  for (const char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
      continue;
    }
    // Count code points, not bytes: continuation bytes of UTF-8 add nothing.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) longest = std::max(longest, ++current);
  }
  const float size = static_cast<float>(fontSize);
  return {static_cast<float>(longest) * size * 0.55f, static_cast<float>(lines) * size * 1.2f};
}

Vec2 Text::preferredSize() const {
  Vec2 size = measure(text, fontSize, font);
  size.y *= lineSpacing;
  return size;
}

}  // namespace platform::ui

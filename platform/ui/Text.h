#pragma once
// A label. Layout asks a text for its preferred size through a measuring hook; until the renderer
// installs its font metrics, an estimate with a fixed advance per character is used.

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace platform::ui {

/// Weight and slant of a text.
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

/// Size in canvas units of `text` at `fontSize` in the font named `font` ("" the default font).
using TextMeasureFn =
    std::function<Vec2(std::string_view text, int fontSize, const std::string& font)>;

/// A string drawn in the object's rectangle.
class Text : public Graphic {
 public:
  Text() { color = {50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f}; }

  std::string text;
  /// Font resource name; empty for the default font.
  std::string font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Line height as a multiple of the font size's line.
  float lineSpacing = 1.0f;

  void setText(std::string value) { text = std::move(value); }
  /// Size this text needs unwrapped, canvas units.
  Vec2 preferredSize() const;

  /// Installs the renderer's font metrics; nullptr restores the estimate.
  static void setMeasure(TextMeasureFn measure);
  /// Measures with the installed metrics or the estimate.
  static Vec2 measure(std::string_view text, int fontSize, const std::string& font = "");
  /// The estimate: 0.55 × font size per character, 1.2 × font size per line.
  static Vec2 estimate(std::string_view text, int fontSize);

  template <class V>
  void visit(V& v) {
    visitGraphic(v);
    v("text", text);
    v("font", font);
    v("fontSize", fontSize);
    v("fontStyle", fontStyle);
    v("alignment", alignment);
    v("lineSpacing", lineSpacing);
  }
};

template <>
struct EnumNames<FontStyle> {
  static constexpr std::array names = {"Normal", "Bold", "Italic", "BoldAndItalic"};
};

}  // namespace platform::ui

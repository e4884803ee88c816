#pragma once
// Small value types shared by the UI components: screen rectangles, anchors for text and layout
// alignment, paddings, and the codec that writes UI enums by name in scene files.

#include <array>
#include <string>
#include <type_traits>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace platform::ui {

/// An axis-aligned rectangle; in screen pixels the origin is the bottom-left corner, y up.
struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  /// Min edges inside, max edges outside, so neighbours sharing an edge never both contain a point.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  bool operator==(const Rect&) const = default;
};

/// Where text or children sit inside a rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// Inner margins in canvas units.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  template <class V>
  void visit(V& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
};

/// Names of an enum's values in order; specialise with `static constexpr std::array names`.
template <class E>
struct EnumNames;

template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

}  // namespace platform::ui

namespace platform {

/// UI enums are written by name ("UpperLeft"); an index is accepted too.
template <ui::NamedEnum E>
struct FieldCodec<E> {
  static void read(const Json& v, E& f, ReadContext&) {
    const auto& names = ui::EnumNames<E>::names;
    if (v.is_number_integer()) {
      const int index = v.get<int>();
      if (index < 0 || index >= static_cast<int>(names.size()))
        throw FieldError("value out of range");
      f = static_cast<E>(index);
      return;
    }
    if (!v.is_string())
      throw FieldError("expected a name such as \"" + std::string(names[0]) + "\"");
    const std::string text = v.get<std::string>();
    for (size_t i = 0; i < names.size(); ++i) {
      if (text == names[i]) {
        f = static_cast<E>(i);
        return;
      }
    }
    std::string known;
    for (const char* name : names)
      known += (known.empty() ? "" : ", ") + std::string(name);
    throw FieldError("unknown value \"" + text + "\" (expected one of " + known + ")");
  }
  static Json write(const E& f) { return ui::EnumNames<E>::names[static_cast<size_t>(f)]; }
};

}  // namespace platform

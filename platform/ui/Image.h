#pragma once
// A sprite (or a plain colour without one) stretched over the object's rectangle. A filled image
// shows only a fraction of itself, as the battle bar does.

#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform::ui {

/// How an image covers its rectangle.
enum class ImageType { Simple, Filled };
/// Direction a filled image grows in.
enum class FillMethod { Horizontal, Vertical };
/// Outline of an image inside its rectangle, drawn with smooth edges at any size.
enum class ImageShape {
  Rectangle,
  Ellipse,   ///< the ellipse touching the rectangle's sides (a disc in a square)
  Triangle,  ///< base along the top edge, tip at the middle of the bottom edge
};

/// A picture or colour rectangle.
class Image : public Graphic {
 public:
  /// The picture; none draws the colour alone.
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// 0 fills from the left (bottom), 1 from the right (top).
  int fillOrigin = 0;
  /// Keep the sprite's aspect ratio inside the rectangle.
  bool preserveAspect = false;
  /// Rectangle, or a disc or triangle cut out of it (icons, knobs, arrows).
  ImageShape shape = ImageShape::Rectangle;

  /// Shown fraction of a filled image, 0 to 1.
  float fillAmount() const { return fillAmount_; }
  /// Clamped to 0 … 1.
  void setFillAmount(float amount);

  template <class V>
  void visit(V& v) {
    visitGraphic(v);
    v("sprite", sprite);
    v("imageType", type);  // "type" names the component in scene files
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount_);
    v("preserveAspect", preserveAspect);
    v("shape", shape);
  }

 private:
  float fillAmount_ = 1.0f;
};

template <>
struct EnumNames<ImageType> {
  static constexpr std::array names = {"Simple", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::array names = {"Horizontal", "Vertical"};
};
template <>
struct EnumNames<ImageShape> {
  static constexpr std::array names = {"Rectangle", "Ellipse", "Triangle"};
};

}  // namespace platform::ui

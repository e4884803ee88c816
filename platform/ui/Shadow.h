#pragma once
// A drop shadow behind the graphics of its object: a copy in the effect colour, moved by the
// effect distance (canvas units, y up). The renderer draws it; here it is data.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::ui {

/// One offset copy of the object's graphic.
class Shadow : public Behaviour {
 public:
  Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
  /// Offset of the copy, canvas units.
  Vec2 effectDistance{1.0f, -1.0f};
  /// The copy's alpha is multiplied by the graphic's alpha.
  bool useGraphicAlpha = true;

  template <class V>
  void visit(V& v) {
    v("effectColor", effectColor);
    v("effectDistance", effectDistance);
    v("useGraphicAlpha", useGraphicAlpha);
  }
};

}  // namespace platform::ui

#pragma once
// The rectangle of a UI object, relative to its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of itself), anchored position (pivot offset from the anchor point) and
// size delta (size beyond the anchors' span), all in canvas units. The object's Transform adds an
// offset (localPosition x, y) and a scale around the pivot (localScale x, y) that children inherit,
// so animations of transforms move UI too. The root Canvas covers the screen, scaled by its scaler.

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

/// Anchors, pivot, position and size of a UI object.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f};

  /// The rectangle in its own units, relative to the pivot.
  Rect rect() const;
  /// The rectangle in screen pixels (origin bottom-left).
  Rect screenRect() const;
  /// A screen point in own units relative to the pivot; nullopt when the rect is scaled to nothing.
  std::optional<Vec2> screenPointToLocal(Vec2 screen) const;
  /// Anchors on the parent's corners with no inset: the same rectangle as the parent.
  void stretchToParent();

  template <class V>
  void visit(V& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
  }
};

/// How an object's own coordinates map to the screen: screen = origin + local × scale.
struct ScreenPlacement {
  /// The object's rectangle in its own units, relative to its pivot.
  Rect local;
  /// Screen position of the pivot, pixels.
  Vec2 origin{0.0f};
  /// Pixels per own unit.
  Vec2 scale{1.0f};

  Rect screen() const { return {origin + local.min * scale, origin + local.max * scale}; }
};

/// Placement of any object: a root canvas covers the screen; an object without a RectTransform
/// takes its parent's rectangle; outside any canvas the parent rectangle is the screen, unscaled.
ScreenPlacement placementOf(const GameObject& object);

}  // namespace platform::ui

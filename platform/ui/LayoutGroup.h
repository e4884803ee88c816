#pragma once
// Base of the layout groups: they place their active children (those with a RectTransform, in child
// order) inside their own rectangle less the padding. Placed children get anchors at the group's
// top-left corner, so positions run right and down from there. Layout runs once per frame before
// the pointer is handled (updateLayout in UiTree.h), parents before children.

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class RectTransform;

/// Places the children of its object.
class LayoutGroup : public Behaviour {
 public:
  RectOffset padding;
  /// Where the block of children sits when it does not fill the group.
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  /// Places the children now.
  virtual void layout() = 0;

 protected:
  /// Joins the scene's UI index, which the layout pass runs from.
  void awake() override;

  template <class V>
  void visitLayout(V& v) {
    v("padding", padding);
    v("childAlignment", childAlignment);
  }
  /// Active children with a RectTransform, in child order.
  std::vector<RectTransform*> layoutChildren() const;
  /// The group's own rectangle size, canvas units.
  Vec2 ownSize() const;
  /// Distance from the group's left (axis 0) or top (axis 1) edge to the block of children that
  /// needs `requiredSpace` (padding excluded) on that axis.
  float startOffset(int axis, float requiredSpace) const;
  /// Fraction of the free space before the block on an axis (0 start, 0.5 middle, 1 end).
  float alignment(int axis) const;
  /// Puts a child at `position` from the left (axis 0) or top (axis 1) edge with `size`.
  static void setChildAlongAxis(RectTransform& child, int axis, float position, float size);
};

}  // namespace platform::ui

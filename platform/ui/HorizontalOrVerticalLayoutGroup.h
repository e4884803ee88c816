#pragma once
// Stacks the children in a column (VerticalLayoutGroup, from the top down) or a row
// (HorizontalLayoutGroup, left to right) with spacing between them. A group that controls a child's
// size sets it to the child's preferred size (a text's measured size, otherwise its current size),
// or, forced to expand, to the full width across (or a share of the free length along).

#include "platform/ui/LayoutGroup.h"

namespace platform::ui {

/// A column or row of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  /// Gap between neighbours, canvas units.
  float spacing = 0.0f;
  bool childControlWidth = true;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = false;

  void layout() override;

  template <class V>
  void visit(V& v) {
    visitLayout(v);
    v("spacing", spacing);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
  }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

/// Children in a column from the top down.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Children in a row from left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

/// Size a layout gives a child that it controls: a text's measured size, otherwise its current
/// size.
Vec2 preferredSize(const RectTransform& child);

}  // namespace platform::ui

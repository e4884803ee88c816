#pragma once
// Lays the children out in a grid of equal cells, in child order, starting at a corner and filling
// rows (horizontal start axis) or columns first. The number of columns is fixed, the number of rows
// is fixed, or as many columns fit the width as the cell size and spacing allow.

#include "platform/ui/LayoutGroup.h"

namespace platform::ui {

/// Grid placement of children.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  /// Size of every cell, canvas units.
  Vec2 cellSize{100.0f, 100.0f};
  /// Gap between cells, canvas units.
  Vec2 spacing{0.0f, 0.0f};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  /// Columns or rows with a fixed constraint.
  int constraintCount = 2;

  void layout() override;

  template <class V>
  void visit(V& v) {
    visitLayout(v);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("startCorner", startCorner);
    v("startAxis", startAxis);
    v("constraint", constraint);
    v("constraintCount", constraintCount);
  }
};

template <>
struct EnumNames<GridLayoutGroup::Corner> {
  static constexpr std::array names = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
};
template <>
struct EnumNames<GridLayoutGroup::Axis> {
  static constexpr std::array names = {"Horizontal", "Vertical"};
};
template <>
struct EnumNames<GridLayoutGroup::Constraint> {
  static constexpr std::array names = {"Flexible", "FixedColumnCount", "FixedRowCount"};
};

}  // namespace platform::ui

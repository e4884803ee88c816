#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/RectTransform.h"

namespace platform::ui {

namespace {
int ceilDiv(int count, int per) {
  return per > 0 ? (count + per - 1) / per : 1;
}
}  // namespace

void GridLayoutGroup::layout() {
  const std::vector<RectTransform*> children = layoutChildren();
  const int count = static_cast<int>(children.size());
  if (count == 0) return;
  const Vec2 size = ownSize();

  // How many cells fit each way.
  int columns = 1;
  int rows = 1;
  if (constraint == Constraint::FixedColumnCount) {
    columns = std::max(1, constraintCount);
    rows = ceilDiv(count, columns);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = std::max(1, constraintCount);
    columns = ceilDiv(count, rows);
  } else {
    auto fit = [](float available, float cell, float gap) {
      if (cell + gap <= 0.0f) return INT_MAX;
      // The last cell needs no gap after it; a thousandth of slack absorbs rounding.
      return std::max(1, static_cast<int>(std::floor((available + gap + 0.001f) / (cell + gap))));
    };
    columns = fit(size.x - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
    rows = fit(size.y - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
  }

  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perLine;
  int usedColumns;
  int usedRows;
  if (startAxis == Axis::Horizontal) {
    perLine = columns;
    usedColumns = std::clamp(columns, 1, count);
    usedRows = std::clamp(rows, 1, ceilDiv(count, perLine));
  } else {
    perLine = rows;
    usedRows = std::clamp(rows, 1, count);
    usedColumns = std::clamp(columns, 1, ceilDiv(count, perLine));
  }

  const Vec2 required{
      static_cast<float>(usedColumns) * cellSize.x +
          static_cast<float>(usedColumns - 1) * spacing.x,
      static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y};
  const Vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
  for (int i = 0; i < count; ++i) {
    int column = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
    int row = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
    if (cornerX == 1) column = usedColumns - 1 - column;
    if (cornerY == 1) row = usedRows - 1 - row;
    RectTransform& child = *children[static_cast<size_t>(i)];
    setChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(column),
                      cellSize.x);
    setChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(row),
                      cellSize.y);
  }
}

}  // namespace platform::ui

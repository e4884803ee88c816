/*
 * Converts between cell indices, world positions and the grid view's layout, using only the cell
 * count and the centre. Indices run along z first, then x, and cellOffset and positionToGridIndex
 * undo each other at cell centres.
 */
#include "game/placement/PlacementGrid.h"

#include <cmath>

namespace game {

using platform::Vec2;
using platform::Vec3;

PlacementGrid PlacementGrid::fromEnemyArmy(const Vec3& enemyArmyPosition, int halfSize) {
  return {2 * halfSize, {-enemyArmyPosition.x, enemyArmyPosition.y, enemyArmyPosition.z}};
}

// With 10 cells per side, index 23 gives a = 2 and b = 3, so the offset is (-5, 0, -3).
Vec3 PlacementGrid::cellOffset(int index) const {
  const int a = index / cells;
  const int b = index - a * cells;
  return {static_cast<float>(2 * a - cells + 1), 0.0f, static_cast<float>(2 * b - cells + 1)};
}

// Offsets -5 and -3 with 10 cells give 20 + 3 = 23. The absolute values fold outside points back
// onto valid-looking indices, so check contains first.
int PlacementGrid::positionToGridIndex(const Vec3& position) const {
  const float g = static_cast<float>(cells);
  const float dx = platform::roundHalfEven(position.x) - center.x;
  const float dz = platform::roundHalfEven(position.z) - center.z;
  // Each term is computed in single precision and truncated on its own.
  const float rowTerm = std::fabs(1.0f - g - dz) * 0.5f;
  const float columnTerm = std::fabs(1.0f - g - dx) * g * 0.5f;
  return static_cast<int>(rowTerm) + static_cast<int>(columnTerm);
}

bool PlacementGrid::contains(const Vec3& p) const {
  const float g = static_cast<float>(cells);
  return center.x - g <= p.x && p.x <= center.x + g && center.z - g <= p.z && p.z <= center.z + g;
}

Vec2 PlacementGrid::viewCellSize() const {
  // Ten cells per side give 40 units each; cells must not be zero.
  const float size = 400.0f / static_cast<float>(cells);
  return {size, size};
}

Vec2 PlacementGrid::viewSpacing() const {
  const float g = static_cast<float>(cells);
  return {2.6f / (g * 1.05f) * 20.0f, 2.6f / (g * 1.1f) * 20.0f};
}

std::vector<PlacementGrid::BorderPiece> PlacementGrid::borderPieces() const {
  std::vector<BorderPiece> pieces;
  const float g = static_cast<float>(cells);
  Vec3 p = center + Vec3(-g, 100.0f, -g);
  const float rowStartX = p.x;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      const bool firstOrLastRow = i == 0 || i == cells;
      const bool firstOrLastColumn = j == 0 || j == cells;
      if (firstOrLastRow || firstOrLastColumn) {
        Vec3 scale;
        if (firstOrLastRow && firstOrLastColumn) {
          scale = {0.4f, 0.4f, 0.4f};  // corners
        } else if (firstOrLastRow) {
          scale = {0.7f, 0.2f, 0.1f};  // long along x
        } else {
          scale = {0.1f, 0.2f, 0.7f};  // long along z
        }
        pieces.push_back({p, scale});
      }
      // One step is one cell, so the points fall on cell corners.
      p.x += 2.0f;
    }
    p.x = rowStartX;
    p.z += 2.0f;
  }
  return pieces;
}

// For example, x = 4.3 gives q = 1.65, rounds to 2 and becomes 5; the tie at x = 2 goes to 1.
Vec3 snapToCellCentre(const Vec3& point) {
  const Vec3 q = (point - Vec3(1.0f)) / 2.0f;
  return {platform::roundHalfEven(q.x) * 2.0f + 1.0f, point.y,
          platform::roundHalfEven(q.z) * 2.0f + 1.0f};
}

}  // namespace game

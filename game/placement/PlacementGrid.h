#pragma once
// Geometry of the player's placement grid: G × G cells of 2 × 2 world units centred on the enemy
// army's position mirrored through x = 0. Shared by every placement controller.

#include <vector>

#include "platform/core/Math.h"

namespace game {

/// Grid of `cells` × `cells` cells of 2 world units around `center` (x, z plane).
struct PlacementGrid {
  int cells = 10;               ///< G: cells per side (twice the configured half size)
  platform::Vec3 center{0.0f};  ///< c: mirrored enemy army position

  /// The grid of a controller: G = 2 × `halfSize`, centre = the spawner position with x negated.
  static PlacementGrid fromEnemyArmy(const platform::Vec3& enemyArmyPosition, int halfSize);

  /// Offset of cell `index` (column a = index / G along x, row b = index % G along z) from the
  /// centre, at y 0: (2a − G + 1, 0, 2b − G + 1).
  platform::Vec3 cellOffset(int index) const;
  /// Cell index of a world position: rounds x and z (halves to even) and maps them as the grid view
  /// expects; a cell centre gives a × G + b.
  int positionToGridIndex(const platform::Vec3& position) const;
  /// Inside the grid square, outline included (y ignored).
  bool contains(const platform::Vec3& position) const;
  /// Number of cells.
  int cellCount() const { return cells * cells; }

  /// Cell size of the grid view's layout, UI units.
  platform::Vec2 viewCellSize() const;
  /// Spacing of the grid view's layout, UI units.
  platform::Vec2 viewSpacing() const;

  /// One cube of the grid border: a lattice point on the outline and its local scale.
  struct BorderPiece {
    platform::Vec3 probe;  ///< 100 units above the lattice point; the ray down finds the ground
    platform::Vec3 scale;
  };
  /// The 4 × G lattice points of the outline, rows along z, columns along x, in build order.
  std::vector<BorderPiece> borderPieces() const;
};

/// Snaps a ground point to the lattice of cell centres: x and z become odd integers (halves to
/// even on the way), y stays the point's height.
platform::Vec3 snapToCellCentre(const platform::Vec3& point);

}  // namespace game

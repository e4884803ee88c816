#pragma once
// The placement grid in the scene: its border of small cubes on the ground, the grid view (one UI
// cell per grid cell under a grid layout), the cell pictures, and the ground point of a cell.
// Shared by every placement controller; the geometry itself is PlacementGrid.

#include <functional>
#include <memory>
#include <optional>

#include "game/placement/PlacementGrid.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace platform {
class GameObject;
class Scene;
class Transform;
namespace ui {
struct Sprite;
}
}  // namespace platform

namespace game {

/// Builds and drives the scene parts of a placement grid.
class GridBuilder {
 public:
  GridBuilder() = delete;

  /// Shader of the border cubes, indicator tiles and the demo character.
  static constexpr const char* kUnlitShader = "Unlit/UnlitAlphaWithFade";

  /// The first surface straight below `from` (any layer, no length limit).
  static std::optional<platform::RaycastHit> groundBelow(platform::Scene& scene,
                                                         const platform::Vec3& from);
  /// "3D grid Border" at the grid centre, with a cube of `color` on every outline lattice point
  /// that has ground below it. The cubes carry no collider, so they never block placement rays.
  static platform::GameObject& createBorder(platform::Scene& scene, const PlacementGrid& grid,
                                            const platform::Color& color);
  /// Fills `gridPanel` with G² copies of `gridCell` named "0" … and sizes its grid layout;
  /// `onCellEntered` runs with the index parsed back from a cell's name whenever the pointer
  /// enters it. `gridArrow` moves behind the cells, so child i of the panel is cell i.
  static void initializeGrid(
      platform::Transform& gridPanel, const platform::GameObject& gridCell,
      platform::Transform* gridArrow, const PlacementGrid& grid,
      std::function<void(int index, platform::GameObject& cell)> onCellEntered);
  /// Ground point of a cell centre, or the zero vector when there is no ground below it.
  static platform::Vec3 gridIndexToPosition(platform::Scene& scene, const PlacementGrid& grid,
                                            int index);
  /// With the grid on, whether the position is inside the grid (outline included); true
  /// everywhere with it off.
  static bool withinGrid(bool gridOn, const PlacementGrid& grid, const platform::Vec3& position);

  /// The grid view cell at child `index` of the panel, or nullptr when there is none.
  static platform::GameObject* cell(platform::Transform& gridPanel, int index);
  /// Whether a cell shows its troop picture (its first child).
  static bool showsPicture(const platform::GameObject& cell);
  /// Shows the picture of cell `index` with `sprite`; an index that is not a cell does nothing.
  static void showPicture(platform::Transform& gridPanel, int index,
                          std::shared_ptr<platform::ui::Sprite> sprite);
  /// Hides the picture of cell `index`; an index that is not a cell does nothing.
  static void hidePicture(platform::Transform& gridPanel, int index);
};

}  // namespace game

#pragma once
// When a unit may be placed: nobody within reach of the point, enough coins, inside the grid, and
// for the pointer also not over the UI and within reach of the camera. Also the pointed ground
// point itself. Shared by every placement controller.

#include <optional>

#include "game/data/LevelData.h"
#include "game/placement/PlacementGrid.h"
#include "platform/core/Math.h"

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace game {

/// What the rules of one controller look at, as of now.
struct PlacementContext {
  platform::Scene& scene;
  const LevelData& levelData;
  PlacementGrid grid;
  /// Never counts as a unit in range (the demo character, or null).
  const platform::GameObject* demo = nullptr;
  int coins = 0;
  /// Cost of the selected troop.
  int cost = 0;
};

/// The placement tests.
class PlacementRules {
 public:
  PlacementRules() = delete;

  /// Object of the first Unit (either side, enabled or not, in the engine's order) strictly closer
  /// than `checkRange` to `position`, skipping `ignore`; nullptr when there is none.
  static platform::GameObject* unitsInRange(platform::Scene& scene, const platform::Vec3& position,
                                            float checkRange, const platform::GameObject* ignore);
  /// The mouse pointer is over a UI element.
  static bool pointerOverUi(platform::Scene& scene);
  /// Distance from the main camera to `position`, world units; infinity without a main camera.
  static float cameraDistance(platform::Scene& scene, const platform::Vec3& position);
  /// Whether a unit may be placed at `position`; a grid view cell skips the pointer tests.
  static bool canPlace(const PlacementContext& context, const platform::Vec3& position,
                       bool placingGridCell);
  /// Whether the indicator tile shows the valid colour at `position`: x not negative, nobody in
  /// range, coins enough, within placeRange of the camera, inside the grid.
  static bool tileValid(const PlacementContext& context, const platform::Vec3& position);
  /// The ground point under the mouse through the main camera, snapped to a cell centre while the
  /// snapping key is held or the grid is on; nullopt when the ray misses, meets no collider or
  /// something that is not "Battle ground", or the pointer is over the UI.
  static std::optional<platform::Vec3> pointedGround(platform::Scene& scene,
                                                     const LevelData& levelData);

  /// Tag of the walkable ground.
  static constexpr const char* kBattleGround = "Battle ground";
};

}  // namespace game

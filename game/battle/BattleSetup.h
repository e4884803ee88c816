#pragma once
// Builders of battle scenes shared by the tests, the benchmarks and the battle tools, so that a
// benchmark measures the same battle a test checks.

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Scene;
class GameObject;
}  // namespace platform

namespace game {

/// The ground and furniture of a battle: terrain tagged "Battle ground", walk area, camera, light.
struct BattlefieldDef {
  float size = 120.0f;  ///< side of the square ground, world units
  float relief = 0.0f;  ///< peak height of gentle hills, world units
  uint32_t seed = 3;
  bool withCamera = true;
  std::string groundPattern = {};  ///< the ground material's pattern ("" plain, "grass", "sand", …)
};

/// Adds the battlefield objects to `scene`; returns the ground object.
platform::GameObject& buildBattlefield(platform::Scene& scene, const BattlefieldDef& def = {});

/// One army in formation: rows along z facing the other side.
struct ArmyDef {
  std::vector<std::string> prefabs;  ///< unit prefabs, used in turn
  int count = 10;
  platform::Vec3 center{0.0f};  ///< formation centre (ground height found by ray)
  float spacing = 2.0f;         ///< world units between neighbours
  int columns = 10;             ///< units per row
  float yaw = 90.0f;            ///< facing, degrees
  std::string tag = "Knight";   ///< side: "Knight" or "Enemy"

  template <class V>
  void visit(V& v) {
    v("prefabs", prefabs);
    v("count", count);
    v("center", center);
    v("spacing", spacing);
    v("columns", columns);
    v("yaw", yaw);
    v("tag", tag);
  }
};

/// Instantiates the army's units on the ground of `scene` (set to the army's side); returns them.
std::vector<platform::GameObject*> spawnArmy(platform::Scene& scene, const ArmyDef& def);

/// Makes a unit belong to `tag`'s side ("Knight" or "Enemy"): swaps its tag and attackTag.
void setSide(platform::GameObject& unit, const std::string& tag);

}  // namespace game

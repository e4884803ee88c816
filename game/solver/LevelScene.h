#pragma once
// What a headless battle needs from a level's scene file without loading the scene: the roster of
// its placement controller (unit templates and costs, in roster order) and where its enemy army
// marker stands.

#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace game {

/// One roster entry as the scene lists it.
struct RosterTroop {
  std::string prefab;   ///< unit template, by prefab name
  int cost = 0;         ///< coins per unit
  bool ranged = false;  ///< the template shoots (carries an Archer)
};

/// The placement-relevant parts of a level scene.
struct LevelScene {
  std::vector<RosterTroop> roster;
  platform::Vec3 enemyArmy{0.0f};  ///< position of the enemy army marker
  /// The scene document with only its world (ground, walk area, light, look, props, the enemy
  /// army marker): no interface, no cameras, no controllers.
  platform::Json world;
};

/// Component types a world object may carry.
bool isWorldComponent(const std::string& type);

/// Reads scene `name` (found through the resources); throws platform::ResourceError when the file,
/// its placement controller or its enemy army marker is missing.
LevelScene readLevelScene(const std::string& name);

/// The scene level `levelIndex` of `data` is fought in. While the Halloween event's scene is not a
/// level scene yet, its levels use the castle's world, where the event takes place.
LevelScene levelSceneFor(const LevelData& data, int levelIndex);

}  // namespace game

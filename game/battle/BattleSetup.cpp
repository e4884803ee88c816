#include "game/battle/BattleSetup.h"

#include <set>
#include <string>

#include <spdlog/spdlog.h>

#include "game/battle/BattleLayers.h"
#include "game/battle/Unit.h"
#include "game/battle/WalkArea.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

void configureBattleLayers(platform::Scene& scene) {
  platform::Physics::setLayersCollide(scene, kUnitLayer, kGroundLayer, false);
  platform::Physics::setLayersCollide(scene, kEffectLayer, kGroundLayer, false);
  platform::Physics::setLayersCollide(scene, kEffectLayer, kUnitLayer, false);
  platform::Physics::setLayersCollide(scene, kArrowLayer, kArrowLayer, false);
  // Units, their weapons and the arrows stuck in them touch in the crowd grid, not in Bullet.
  platform::Physics::setCrowdLayer(scene, kUnitLayer, true);
  platform::Physics::setCrowdLayer(scene, kArrowLayer, true);
}

GameObject& buildBattlefield(platform::Scene& scene, const BattlefieldDef& def) {
  GameObject& ground = scene.createObject("Ground");
  ground.setTag("Battle ground");
  ground.layer = kGroundLayer;
  auto& terrain = ground.addComponent<platform::Terrain>();
  terrain.size = {def.size, def.size};
  terrain.resolution = static_cast<int>(def.size / 2.0f) + 1;
  terrain.reliefAmplitude = def.relief;
  terrain.seed = def.seed;
  ground.addComponent<platform::TerrainCollider>();
  auto& renderer = ground.addComponent<platform::MeshRenderer>();
  renderer.mesh = "terrain";
  renderer.castShadows = false;
  renderer.material().color = {0.42f, 0.55f, 0.27f, 1.0f};
  renderer.material().pattern = def.groundPattern;
  configureBattleLayers(scene);

  GameObject& area = scene.createObject("Walk Area");
  auto& walk = area.addComponent<WalkArea>();
  walk.center = {0.0f, 0.0f, 0.0f};
  walk.area = {def.size * 0.8f, 40.0f, def.size * 0.8f};

  if (def.withCamera) {
    GameObject& camera = scene.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().localPosition = {0.0f, def.size * 0.3f, -def.size * 0.45f};
    camera.transform().setLocalEulerAngles({35.0f, 0.0f, 0.0f});
    camera.addComponent<platform::Camera>();
  }
  GameObject& light = scene.createObject("Sun");
  light.transform().setLocalEulerAngles({50.0f, -30.0f, 0.0f});
  light.addComponent<platform::Light>();
  return ground;
}

void setSide(GameObject& unit, const std::string& tag) {
  unit.setTag(tag);
  if (Unit* u = unit.getComponent<Unit>()) u->attackTag = tag == "Knight" ? "Enemy" : "Knight";
}

std::vector<GameObject*> spawnArmy(platform::Scene& scene, const ArmyDef& def) {
  std::vector<GameObject*> units;
  if (def.prefabs.empty()) return units;
  std::set<std::string> refused;
  const int columns = std::max(def.columns, 1);
  const int rows = (def.count + columns - 1) / columns;
  const platform::Quat facing = platform::quatFromEuler({0.0f, def.yaw, 0.0f});
  // Rows are laid out across the facing direction, files along it.
  const Vec3 across = facing * Vec3(1.0f, 0.0f, 0.0f);
  const Vec3 along = facing * Vec3(0.0f, 0.0f, 1.0f);
  // Every ground point first: a ray after each new unit would sync all the bodies made so far.
  std::vector<Vec3> points;
  points.reserve(static_cast<size_t>(std::max(def.count, 0)));
  for (int i = 0; i < def.count; ++i) {
    const int row = i / columns;
    const int column = i % columns;
    // Each row is centred on the formation's axis, the last, shorter one too.
    const int inRow = std::min(columns, def.count - row * columns);
    const float a =
        (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * def.spacing;
    const float b = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * def.spacing;
    Vec3 p = def.center + across * a + along * b;
    if (auto hit = platform::Physics::raycast(scene, {p.x, 100.0f, p.z}, {0.0f, -1.0f, 0.0f},
                                              platform::Physics::kInfinity, 1u << kGroundLayer))
      p.y = hit->point.y;
    points.push_back(p);
  }
  units.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const std::string& name = def.prefabs[i % def.prefabs.size()];
    GameObject* original = nullptr;
    try {
      original = &platform::Resources::instance().prefab(name);
    } catch (const platform::ResourceError& e) {
      // A broken unit file costs its units, not the running scene; told once per army.
      if (refused.insert(name).second) spdlog::error("Cannot spawn \"{}\": {}", name, e.what());
      continue;
    }
    GameObject& unit = scene.instantiate(*original, points[i], facing);
    setSide(unit, def.tag);
    units.push_back(&unit);
  }
  return units;
}

}  // namespace game

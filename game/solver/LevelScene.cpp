#include "game/solver/LevelScene.h"

#include <fstream>
#include <functional>
#include <memory>

#include "game/battle/Archer.h"
#include "game/battle/EnemyArmy.h"
#include "game/role/PlacementController.h"
#include "platform/assets/Resources.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"

namespace game {

namespace {

// A component entry passes `test` when the type it names, as registered, passes it.
using TypeTest = std::function<bool(const platform::ComponentType&)>;

const platform::Json* findComponent(const platform::Json& object, const TypeTest& test) {
  const auto& registry = platform::ComponentRegistry::instance();
  if (object.contains("components")) {
    for (const platform::Json& component : object["components"]) {
      const platform::ComponentType* type = registry.find(component.value("type", ""));
      if (type && test(*type)) return &component;
    }
  }
  if (object.contains("children")) {
    for (const platform::Json& child : object["children"])
      if (const platform::Json* found = findComponent(child, test)) return found;
  }
  return nullptr;
}

const platform::Json* findObjectWith(const platform::Json& objects, const TypeTest& test) {
  for (const platform::Json& object : objects)
    if (findComponent(object, test)) return &object;
  return nullptr;
}

// The placement controller of a level (campaign or Halloween): the spawner builds its formation.
bool isLevelController(const platform::ComponentType& type) {
  const std::unique_ptr<platform::Component> probe = type.create();
  const auto* controller = dynamic_cast<const PlacementController*>(probe.get());
  return controller && controller->spawnsLevelArmy();
}

bool isEnemyArmy(const platform::ComponentType& type) {
  const std::unique_ptr<platform::Component> probe = type.create();
  return dynamic_cast<const EnemyArmy*>(probe.get()) != nullptr;
}

bool templateShoots(const platform::GameObject& unit) {
  return unit.getComponent<Archer>() != nullptr;
}

bool onlyWorld(const platform::Json& object) {
  // A prefab copy brings components the file does not show.
  if (object.contains("prefab")) return false;
  if (object.contains("components")) {
    for (const platform::Json& component : object["components"])
      if (!isWorldComponent(component.value("type", ""))) return false;
  }
  if (object.contains("children")) {
    for (const platform::Json& child : object["children"])
      if (!onlyWorld(child)) return false;
  }
  return true;
}

}  // namespace

bool isWorldComponent(const std::string& type) {
  static const char* const kWorld[] = {"Terrain",        "TerrainCollider", "MeshRenderer",
                                       "WalkArea",       "Light",           "RenderSettings",
                                       "BoxCollider",    "SphereCollider",  "CapsuleCollider",
                                       "ParticleSystem", "EnemyArmy"};
  for (const char* world : kWorld)
    if (type == world) return true;
  return false;
}

LevelScene readLevelScene(const std::string& name) {
  auto& resources = platform::Resources::instance();
  const std::filesystem::path path = resources.find(name, ".scene.json");
  if (path.empty()) throw platform::ResourceError("no scene \"" + name + "\"");
  std::ifstream in(path);
  platform::Json json;
  try {
    json = platform::Json::parse(in);
  } catch (const platform::Json::parse_error& e) {
    throw platform::ResourceError(path.string() + ": not valid JSON: " + e.what());
  }
  const platform::Json& objects = json["objects"];
  LevelScene scene;
  const platform::Json* placement = findObjectWith(objects, isLevelController);
  const platform::Json* army = findObjectWith(objects, isEnemyArmy);
  if (!placement || !army)
    throw platform::ResourceError(path.string() +
                                  ": a level scene needs a placement controller and an enemy army");
  const platform::Json* controller = findComponent(*placement, isLevelController);
  for (const platform::Json& troop : (*controller)["troops"]) {
    RosterTroop entry;
    entry.prefab = troop.value("deployableTroops", "");
    if (entry.prefab.rfind("prefab:", 0) == 0) entry.prefab = entry.prefab.substr(7);
    entry.cost = troop.value("troopCosts", 0);
    entry.ranged = templateShoots(resources.prefab(entry.prefab));
    scene.roster.push_back(entry);
  }
  if (army->contains("position")) {
    const platform::Json& p = (*army)["position"];
    scene.enemyArmy = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
  }
  scene.world = platform::Json::object();
  scene.world["objects"] = platform::Json::array();
  for (const platform::Json& object : objects)
    if (onlyWorld(object)) scene.world["objects"].push_back(object);
  return scene;
}

LevelScene levelSceneFor(const LevelData& data, int levelIndex) {
  const std::string& name = data.levels.at(static_cast<size_t>(levelIndex)).scene;
  if (data.name != kHalloweenLevelData) return readLevelScene(name);
  try {
    return readLevelScene(name);
  } catch (const platform::ResourceError&) {
    return readLevelScene("Castle");
  }
}

}  // namespace game

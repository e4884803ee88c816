#include "game/battle/BattleStage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/assets/SceneFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace game {

using platform::Json;

namespace {

constexpr float kSpacing = 2.0f;        // world units between neighbours
constexpr float kFrontsApart = 20.0f;   // world units between the two front rows at the start
constexpr float kSceneGround = 120.0f;  // the scene file's own ground, which its camera frames

// The component of `type` on some object of the document, or nullptr.
Json* findComponent(Json& document, const std::string& type, Json** object = nullptr) {
  for (Json& o : document["objects"]) {
    if (!o.contains("components")) continue;
    for (Json& c : o["components"]) {
      if (c.value("type", "") != type) continue;
      if (object) *object = &o;
      return &c;
    }
  }
  return nullptr;
}

Json army(const std::vector<std::string>& prefabs, int count, int columns, float x, float yaw,
          const char* tag) {
  return {{"prefabs", prefabs},  {"count", count},     {"center", {x, 0.0f, 0.0f}},
          {"spacing", kSpacing}, {"columns", columns}, {"yaw", yaw},
          {"tag", tag}};
}

}  // namespace

void stageBattle(Json& document, int perSide) {
  perSide = std::max(perSide, 1);
  const float root = std::sqrt(static_cast<float>(perSide));
  const float size = std::max(kSceneGround, root * 7.0f);
  const int columns = std::max(10, static_cast<int>(root * 1.5f));
  const int rows = (perSide + columns - 1) / columns;
  // Formation centres: half a formation's depth and half the gap from the middle.
  const float offset = static_cast<float>(rows - 1) * kSpacing * 0.5f + kFrontsApart * 0.5f;

  if (Json* terrain = findComponent(document, "Terrain")) {
    (*terrain)["size"] = {size, size};
    (*terrain)["resolution"] = static_cast<int>(size / 2.0f) + 1;
  }
  if (Json* walk = findComponent(document, "WalkArea")) {
    const float height = walk->contains("area") ? (*walk)["area"][1].get<float>() : 40.0f;
    (*walk)["area"] = {size * 0.8f, height, size * 0.8f};
  }
  Json* cameraObject = nullptr;
  if (findComponent(document, "Camera", &cameraObject) && cameraObject->contains("position")) {
    Json& position = (*cameraObject)["position"];
    for (Json& axis : position)
      axis = axis.get<float>() * size / kSceneGround;
  }
  if (Json* demo = findComponent(document, "BattleDemo")) {
    (*demo)["armies"] =
        Json::array({army({"Swordsman", "Spearman", "Bowman", "Peasant"}, perSide, columns, -offset,
                          90.0f, "Knight"),
                     army({"EnemyPeasant", "EnemySwordsman", "EnemyBowman", "EnemySpearman"},
                          perSide, columns, offset, 270.0f, "Enemy")});
  }
}

std::unique_ptr<platform::Scene> loadStagedBattle(int perSide) {
  auto [document, file] = platform::SceneFile::readScene(kStagedBattleScene);
  stageBattle(document, perSide);
  return platform::SceneFile::buildScene(kStagedBattleScene, document, file);
}

void installStagedBattleLoader(int perSide) {
  platform::SceneManager::instance().setLoader(
      [perSide](const std::string& name) {
        return name == kStagedBattleScene ? loadStagedBattle(perSide)
                                          : platform::SceneFile::loadScene(name);
      },
      platform::SceneFile::buildList());
}

}  // namespace game

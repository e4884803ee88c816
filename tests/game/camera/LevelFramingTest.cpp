// The start view of every campaign scene as the player first sees it: both armies, the largest
// enemy formation the scene's levels spawn and the whole placement grid, in view right of the
// troop panel, and a standing unit tall enough on screen to tell the troops apart.

#include <algorithm>
#include <set>

#include "game/battle/EnemyArmy.h"
#include "game/placement/PlacementGrid.h"
#include "tests/game/placement/LevelFixture.h"

using namespace placement_test;

namespace {

class LevelFramingTest : public LevelFixture {
 protected:
  /// A scene holding only the camera rig of the generated level scene `name`.
  std::unique_ptr<Scene> rigOf(const std::string& name, Vec3& enemyArmy) {
    const auto file = Resources::instance().find(name, ".scene.json");
    if (file.empty()) throw std::runtime_error("no scene " + name);
    const Json level = readJson(file.string());
    Json document{{"objects", Json::array()}};
    for (const Json& o : level["objects"]) {
      if (o["name"] == "Camera Rig") document["objects"].push_back(o);
      if (o["name"] == "Enemy Army") {
        const Json& p = o["position"];
        enemyArmy = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
      }
    }
    // The end panel the camera watches at the end of a battle.
    document["objects"].push_back(Json::parse(
        R"({ "name": "Canvas", "children": [ { "name": "End Panel", "components": [
             { "type": "Animator" } ] } ] })"));
    return SceneFile::buildScene(name, document, file.string());
  }
};

TEST_F(LevelFramingTest, TheStartViewShowsBothArmiesLargeEnoughToTellTroopsApart) {
  constexpr Vec2 kScreen{1280.0f, 720.0f};
  constexpr float kTroopPanelWidth = 270.0f;  // pixels at 1280 × 720, open during placement
  constexpr float kUnitHeight = 1.8f;         // a swordsman, world units
  // The old view, 30 units up and 36 back, showed such a unit 20 to 22 pixels tall.
  constexpr float kMinUnitPixels = 25.0f;

  // Read from the file: a fixture earlier in the process may have put small level data of its own
  // in the resources under the same name.
  const auto dataFile = Resources::instance().find(game::kCampaignLevelData, ".leveldata.json");
  ASSERT_FALSE(dataFile.empty());
  const Json campaign = readJson(dataFile.string());
  const int halfGrid = campaign.value("gridSize", 5);
  std::set<std::string> scenes;
  for (const Json& level : campaign["levels"])
    scenes.insert(level["scene"].get<std::string>());
  ASSERT_GE(scenes.size(), 4u);

  for (const std::string& name : scenes) {
    SCOPED_TRACE(name);
    Vec3 marker{0.0f};
    const auto rig = rigOf(name, marker);
    const Camera* camera = Camera::main(*rig);
    ASSERT_NE(camera, nullptr);

    // Ground points of both armies: every cell of the player's grid and of the scene's largest
    // formation, which the spawner lays out from the marker + half its side, 2 units apart.
    std::vector<Vec3> ground;
    const auto grid = game::PlacementGrid::fromEnemyArmy(marker, halfGrid);
    for (int k = 0; k < grid.cellCount(); ++k)
      ground.push_back(grid.center + grid.cellOffset(k));
    int formation = 0;
    for (const Json& level : campaign["levels"])
      if (level["scene"] == name) formation = std::max(formation, level["gridSize"].get<int>());
    const float s = game::EnemyArmy::kCellSpacing;
    const float half = static_cast<float>(formation) * 0.5f * s;
    for (int x = 0; x < formation; ++x)
      for (int z = 0; z < formation; ++z)
        ground.push_back({marker.x + half - static_cast<float>(x) * s, 0.0f,
                          marker.z + half - static_cast<float>(z) * s});

    float smallest = kScreen.y;
    for (const Vec3& feet : ground) {
      const auto low = game::CameraRay::worldToScreenPoint(*camera, feet, kScreen);
      const auto high =
          game::CameraRay::worldToScreenPoint(*camera, feet + Vec3(0, kUnitHeight, 0), kScreen);
      ASSERT_TRUE(low && high) << "behind the camera at " << feet.x << ", " << feet.z;
      for (const Vec2& p : {*low, *high}) {
        EXPECT_GE(p.x, kTroopPanelWidth) << "under the troop panel at " << feet.x << ", " << feet.z;
        EXPECT_LE(p.x, kScreen.x) << feet.x << ", " << feet.z;
        EXPECT_GE(p.y, 0.0f) << feet.x << ", " << feet.z;
        EXPECT_LE(p.y, kScreen.y) << feet.x << ", " << feet.z;
      }
      smallest = std::min(smallest, high->y - low->y);
    }
    EXPECT_GE(smallest, kMinUnitPixels) << "the farthest unit of either army, pixels";
  }
}

}  // namespace

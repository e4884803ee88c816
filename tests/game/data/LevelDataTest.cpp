#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/data/LevelData.h"
#include "game/data/StoreKeys.h"
#include "platform/assets/Resources.h"
#include "platform/store/PrefsStore.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

class LevelDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ironfield-leveldata-" + std::to_string(::getpid()));
    fs::create_directories(dir / "prefabs");
    write("prefabs/Soldier.prefab.json", R"({"name": "Soldier", "tag": "Enemy"})");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    platform::Resources::instance().setRoot(dir);
    return (dir / name).string();
  }
  std::string errorOf(const std::string& text) {
    const std::string file = write("Broken.leveldata.json", text);
    try {
      loadLevelData(file);
    } catch (const platform::ResourceError& e) {
      return std::string(e.what()).substr(file.size());
    }
    return "";
  }
  fs::path dir;
};

}  // namespace

TEST_F(LevelDataTest, LoadsLevelsWithPrefabsAndEmptyCells) {
  const std::string file = write("Level data.leveldata.json", R"({
    "levels": [{"gridSize": 2, "units": ["prefab:Soldier", null, null, "prefab:Soldier"],
                "playerCoins": 120, "scene": "Desert"}],
    "spawnDelay": 0.5, "grid": false, "tileColor": [0, 1, 0, 0.5], "snappingKey": "left shift"})");
  const auto data = loadLevelData(file);
  EXPECT_EQ(data->name, "Level data");
  ASSERT_EQ(data->levels.size(), 1u);
  const EnemyArmyLevel& level = data->levels[0];
  EXPECT_EQ(level.units.size(), 4u);
  EXPECT_EQ(level.units[0]->name, "Soldier");
  EXPECT_FALSE(level.units[1]);
  EXPECT_EQ(level.playerCoins, 120);
  EXPECT_FALSE(data->grid);
  EXPECT_EQ(data->snappingKey, platform::KeyCode::LeftShift);
  EXPECT_FLOAT_EQ(data->tileColor.w, 0.5f);
}

TEST_F(LevelDataTest, BrokenAssetsNameTheField) {
  struct Case {
    const char* text;
    const char* error;
  };
  // asset text                                                    message after the file name
  const Case cases[] = {
      {R"({"spawnDelay": "soon"})", ": spawnDelay: expected a number"},
      {R"({"gird": true})", ": gird: unknown field"},
      {R"({"levels": [{"gridSize": 1, "units": ["prefab:Ghost"], "scene": "Desert"}]})",
       ": levels: [0]: units: [0]: no prefab \"Ghost\""},
      {R"({"levels": [{"gridSize": 1, "units": []}]})",
       ": levels: [0]: scene: a level needs a scene name"},
      {R"({"snappingKey": "hyperspace"})", ": snappingKey: "},
  };
  for (const Case& c : cases) {
    const std::string error = errorOf(c.text);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST_F(LevelDataTest, TroopBandsFollowTheProgressScene) {
  LevelData data;
  for (const char* scene : {"Desert", "Forest", "Outside", "Castle"}) {
    EnemyArmyLevel level;
    level.scene = scene;
    data.levels.push_back(level);
  }
  struct Case {
    int progress, troop;
    bool locked;
  };
  // progress level  troop  locked
  const Case cases[] = {{0, 3, false}, {0, 4, true},   {1, 5, false}, {1, 6, true}, {2, 8, false},
                        {2, 9, true},  {3, 11, false}, {4, 11, false} /* campaign complete */};
  for (const Case& c : cases)
    EXPECT_EQ(troopLocked(data, c.progress, c.troop), c.locked) << c.progress << "/" << c.troop;
}

TEST_F(LevelDataTest, GetTroopsLevelsStoresZeroForMissingKeys) {
  platform::PrefsStore::resetInstance();
  platform::PrefsStore::setInstancePath(std::string(platform::PrefsStore::kInMemory));
  auto& store = platform::PrefsStore::instance();
  store.setInt(StoreKeys::unitLevel(1), 7);
  std::vector<Troop> troops(3);
  troops[0].level = 5;
  GetTroopsLevels(troops);
  EXPECT_EQ(troops[0].level, 0);
  EXPECT_EQ(troops[1].level, 7);
  EXPECT_TRUE(store.hasKey(StoreKeys::unitLevel(2)));
  EXPECT_EQ(store.getInt(StoreKeys::unitLevel(2)), 0);
  platform::PrefsStore::resetInstance();
}

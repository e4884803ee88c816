#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/HeadlessEngine.h"
#include "game/data/LevelData.h"
#include "game/solver/LevelBattle.h"
#include "game/solver/PlacementFile.h"
#include "game/solver/PlacementSearch.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"

using namespace game;

namespace {

constexpr const char* kSolutions = "tools/content/level_solutions.json";

struct Asset {
  std::shared_ptr<LevelData> data;
  std::map<std::string, LevelScene> scenes;
  const LevelScene& scene(int index) {
    const std::string& name = data->levels.at(static_cast<size_t>(index)).scene;
    auto it = scenes.find(name);
    if (it == scenes.end()) it = scenes.emplace(name, levelSceneFor(*data, index)).first;
    return it->second;
  }
};

Asset load(const char* name) {
  app::setUpHeadlessEngine("assets");
  return {platform::Resources::instance().load<LevelData>(name), {}};
}

int occupiedCells(const EnemyArmyLevel& level) {
  int n = 0;
  for (const auto& unit : level.units)
    n += unit ? 1 : 0;
  return n;
}

}  // namespace

// Every level spawns its whole formation and its stored placement, placed through the player's
// rules within the budget, wins the battle.
TEST(LevelSolutionsTest, EveryLevelIsWonByItsStoredPlacement) {
  const PlacementBook book = readPlacements(kSolutions);
  for (const char* name : {kCampaignLevelData, kHalloweenLevelData}) {
    Asset asset = load(name);
    ASSERT_TRUE(asset.data) << name;
    const auto stored = book.find(name);
    ASSERT_NE(stored, book.end()) << name;
    ASSERT_EQ(stored->second.size(), asset.data->levels.size()) << name;
    for (const StoredPlacement& entry : stored->second) {
      const int index = entry.level - 1;
      SCOPED_TRACE(std::string(name) + " level " + std::to_string(entry.level));
      const LevelScene& scene = asset.scene(index);
      LevelBattle battle(*asset.data, index, scene);
      EXPECT_EQ(battle.enemyCount(), occupiedCells(asset.data->levels[static_cast<size_t>(index)]));
      const int open = openTroops(*asset.data, index, static_cast<int>(scene.roster.size()));
      for (const PlacedTroop& unit : entry.units) {
        EXPECT_LT(unit.troop, open) << "troop " << unit.troop << " is locked here";
        EXPECT_TRUE(battle.place(unit.troop, unit.cell))
            << "troop " << unit.troop << " at cell " << unit.cell;
      }
      EXPECT_EQ(placementCost(entry.units, scene.roster), entry.cost);
      EXPECT_TRUE(battle.fight().won);
    }
  }
}

// The placement the player tries first, every coin on the cheapest troop in one block, stops
// winning once the campaign is past its first levels. The block buys as many as the coins allow,
// or fills the grid when the budget would buy more units than it has cells.
TEST(LevelSolutionsTest, AllCoinsOnTheFirstTroopLoseFromLevelFiveOn) {
  Asset asset = load(kCampaignLevelData);
  ASSERT_TRUE(asset.data);
  for (int index = 4; index < static_cast<int>(asset.data->levels.size()); ++index) {
    SCOPED_TRACE("level " + std::to_string(index + 1));
    const LevelScene& scene = asset.scene(index);
    LevelBattle battle(*asset.data, index, scene);
    const auto units = allCoinsOn(*asset.data, index, scene, 0);
    ASSERT_FALSE(units.empty());
    for (const PlacedTroop& unit : units)
      ASSERT_TRUE(battle.place(unit.troop, unit.cell)) << "cell " << unit.cell;
    const bool gridFull = static_cast<int>(units.size()) == battle.grid().cellCount();
    EXPECT_TRUE(battle.coins() < scene.roster[0].cost || gridFull)
        << "the block leaves " << battle.coins() << " coins and free cells";
    EXPECT_FALSE(battle.fight().won);
  }
}

// Melee units strike from their reach, so their bodies do not touch: the blow's weapon does, and
// its touch sprays the blood of the unit struck. A level's battle shows splashes blow after blow,
// at least one for every two units in it, and still ends as the stored placement says.
TEST(LevelSolutionsTest, ABattleOfAStoredPlacementShowsBlood) {
  const PlacementBook book = readPlacements(kSolutions);
  Asset asset = load(kCampaignLevelData);
  ASSERT_TRUE(asset.data);
  for (int level : {1, 6}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const int index = level - 1;
    LevelBattle battle(*asset.data, index, asset.scene(index));
    const StoredPlacement& stored = book.at(kCampaignLevelData).at(static_cast<size_t>(index));
    for (const PlacedTroop& unit : stored.units)
      ASSERT_TRUE(battle.place(unit.troop, unit.cell));
    const int units = battle.enemyCount() + static_cast<int>(stored.units.size());
    std::set<uint64_t> splashes;
    std::set<int> framesWithNewSplashes;
    int frame = 0;
    const BattleOutcome outcome = battle.fight([&](const platform::Scene& scene) {
      ++frame;
      for (const platform::Transform* root : scene.rootTransforms()) {
        const platform::GameObject& object = root->gameObject();
        if (object.name == "Blood(Clone)" && splashes.insert(object.serial()).second)
          framesWithNewSplashes.insert(frame);
      }
    });
    EXPECT_GE(static_cast<int>(splashes.size()), units / 2);
    EXPECT_GE(framesWithNewSplashes.size(), 3u) << "blood from more than one moment of the fight";
    EXPECT_TRUE(outcome.won);
  }
}

// A stored placement goes through the player's rules: the grid, the coins and free cells.
TEST(LevelSolutionsTest, PlacementsFollowThePlayersRules) {
  Asset asset = load(kCampaignLevelData);
  ASSERT_TRUE(asset.data);
  const LevelScene& scene = asset.scene(0);
  LevelBattle battle(*asset.data, 0, scene);
  const int coins = battle.coins();
  EXPECT_TRUE(battle.place(0, 0));
  EXPECT_EQ(battle.coins(), coins - scene.roster[0].cost);
  EXPECT_FALSE(battle.place(0, 0)) << "an occupied cell";
  EXPECT_FALSE(battle.place(0, battle.grid().cellCount())) << "past the grid";
  EXPECT_FALSE(battle.place(static_cast<int>(scene.roster.size()), 1)) << "no such troop";
  // Spend the rest, then one more unit is refused.
  int cell = 1;
  while (battle.coins() >= scene.roster[0].cost)
    ASSERT_TRUE(battle.place(0, cell++));
  EXPECT_FALSE(battle.place(0, cell));
  EXPECT_GT(battle.grid().center.x, 0.0f) << "the player's grid is on the +x side";
}

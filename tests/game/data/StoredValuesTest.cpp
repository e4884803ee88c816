#include "game/data/StoredValues.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/LevelData.h"
#include "platform/store/PrefsStore.h"

namespace game {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// One row: a value in the store and the value the game uses.
template <class T>
struct ReadCase {
  std::string key;
  T stored;
  T read;
};

// Stores each row's value with `set`, then reads it back with `read`.
template <class T, class Set, class Read>
void expectReadsBack(const std::vector<ReadCase<T>>& cases, Set set, Read read) {
  platform::PrefsStore store(platform::PrefsStore::kInMemory);
  for (const ReadCase<T>& c : cases) {
    SCOPED_TRACE(c.key + " = " + std::to_string(c.stored));
    ASSERT_TRUE((store.*set)(c.key, c.stored));
    EXPECT_EQ(read(store, c.key), c.read);
  }
}

TEST(StoredValuesTest, NumbersReadBackInsideTheirKeysRange) {
  // Header row: key, value in the store, value the game uses.
  expectReadsBack<int>(
      {
          {"playerGems", -40, 0},
          {"playerGems", kIntMax, kIntMax},
          {"level", kIntMax, kMaxProgressLevel},
          {"unitLevel3", 60000000, kMaxTroopLevel},
          {"unitLevel0", -7, 0},
          {"shadowCascades", 1 << 30, 2},
          {"AntiAliasing", -2, 0},
          {"unitLevelX", -7, -7},  // not a troop level key
          {"LastReward", -9, -9},  // the daily rewards' own key
      },
      &platform::PrefsStore::setInt, [](const platform::PrefsStore& store, const std::string& key) {
        return readStoredInt(store, key);
      });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  expectReadsBack<float>(
      {
          {"volume", 0.5f, 0.5f},
          {"volume", 7.0f, 1.0f},
          {"volume", nan, 0.0f},
          {"ambientLight", -1.0f, 0.0f},
          {"camClampAngle", inf, 90.0f},
          {"camMoveSpeed", 1e30f, 1000.0f},
      },
      &platform::PrefsStore::setFloat, readStoredFloat);
}

TEST(StoredValuesTest, GainsSaturateAtTheTopOfTheRange) {
  platform::PrefsStore store(platform::PrefsStore::kInMemory);
  struct Case {
    std::string key;
    int before;  // 0 with nothing stored when absent
    bool absent;
    int amount;
    int after;
  };
  // Header row: key, stored value, absent, gain, stored afterwards.
  const std::vector<Case> cases = {
      {"playerGems", kIntMax, false, 39, kIntMax},
      {"killedByKnight", kIntMax, false, 1, kIntMax},
      {"killedByEnemy", 0, true, 1, 1},
      {"playerGems", 10, false, -25, 0},
      {"atkPotions", kIntMax - 5, false, 3, kIntMax - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " += " + std::to_string(c.amount));
    if (c.absent) {
      store.deleteKey(c.key);
    } else {
      store.setInt(c.key, c.before);
    }
    EXPECT_EQ(addToStoredInt(store, c.key, c.amount), c.after);
    EXPECT_EQ(store.getInt(c.key), c.after);
  }
}

TEST(StoredValuesTest, TroopLevelsFromTheStoreAreClamped) {
  platform::PrefsStore::resetInstance();
  platform::PrefsStore::setInstancePath(std::string(platform::PrefsStore::kInMemory));
  auto& store = platform::PrefsStore::instance();
  store.setInt("unitLevel0", -3);
  store.setInt("unitLevel1", 60000000);
  std::vector<Troop> troops(3);
  GetTroopsLevels(troops);
  EXPECT_EQ(troops[0].level, 0);
  EXPECT_EQ(troops[1].level, kMaxTroopLevel);
  EXPECT_EQ(troops[2].level, 0);
  EXPECT_TRUE(store.hasKey("unitLevel2"));
  platform::PrefsStore::resetInstance();
}

}  // namespace
}  // namespace game

#include "game/data/StoreKeys.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(StoreKeys, BuiltKeysAppendIndexOrTag) {
  EXPECT_EQ(StoreKeys::unitLevel(0), "unitLevel0");
  EXPECT_EQ(StoreKeys::unitLevel(12), "unitLevel12");
  EXPECT_EQ(StoreKeys::killedBy("Enemy"), StoreKeys::kKilledByEnemy);
  EXPECT_EQ(StoreKeys::killedBy("Knight"), StoreKeys::kKilledByKnight);
}

TEST(StoreKeys, NoGameKeyTakesTheNameOfAServiceKeyOrAnother) {
  namespace K = StoreKeys;
  std::vector<std::string_view> gameKeys = {
      K::kPlayerGems,         K::kLevel,       K::kKilledByEnemy, K::kKilledByKnight,
      K::kPlayerRewardReview, K::kMyRewardKey, K::kUserId,        K::kUserName,
      K::kAtkPotions,         K::kDefPotions,  K::kDefenses,      K::kAttacks,
      K::kArmyLevel,          K::kArmyAttack,  K::kArmyHealth,    K::kPlayerArmy,
      K::kGrantedPurchases,
  };
  gameKeys.insert(gameKeys.end(), K::kSettingsIntKeys.begin(), K::kSettingsIntKeys.end());
  gameKeys.insert(gameKeys.end(), K::kSettingsFloatKeys.begin(), K::kSettingsFloatKeys.end());
  std::set<std::string> seen;
  for (int index = 0; index < 64; ++index)
    seen.insert(K::unitLevel(index));
  for (const auto key : gameKeys)
    EXPECT_TRUE(seen.insert(std::string(key)).second) << key;
  for (const auto key : K::kServiceKeys)
    EXPECT_TRUE(seen.insert(std::string(key)).second) << key;
}

}  // namespace
}  // namespace game

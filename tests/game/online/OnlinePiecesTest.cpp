// The army array and the name generator.

#include <gtest/gtest.h>

#include <regex>

#include "game/data/StoreKeys.h"
#include "game/online/ArmyArray.h"
#include "game/online/NameGenerator.h"
#include "platform/core/Random.h"
#include "platform/store/PrefsStore.h"

using game::ArmyArray;
using game::NameGenerator;

namespace {

TEST(ArmyArrayTest, CellsRunColumnByColumnAroundTheGridCentre) {
  EXPECT_EQ(ArmyArray::empty(), std::vector<int>(144, -1));
  struct Case {
    int column, row, index;
    float x, z;
  };
  // column row index   x     z
  const Case cases[] = {{0, 0, 0, -11, -11},
                        {3, 5, 41, -5, -1},
                        {11, 11, 143, 11, 11},
                        {0, 11, 11, -11, 11},
                        {11, 0, 132, 11, -11}};
  for (const Case& c : cases) {
    EXPECT_EQ(ArmyArray::cellIndex(c.column, c.row), c.index);
    EXPECT_EQ(ArmyArray::cellOffset(c.index), platform::Vec2(c.x, c.z)) << c.index;
  }
}

TEST(ArmyArrayTest, TheStoredArmyIsExtendedWithEmptyCells) {
  platform::PrefsStore store(platform::PrefsStore::kInMemory);
  EXPECT_FALSE(ArmyArray::loadPlayerArmy(144, store)) << "nothing stored yet";
  std::vector<int> army = {-1, 3, 0};
  ASSERT_TRUE(ArmyArray::savePlayerArmy(army, store));
  EXPECT_TRUE(store.hasKey(game::StoreKeys::kPlayerArmy));
  const std::vector<int> loaded = *ArmyArray::loadPlayerArmy(144, store);
  ASSERT_EQ(loaded.size(), 144u);
  EXPECT_EQ(std::vector<int>(loaded.begin(), loaded.begin() + 3), army);
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), -1), 142);
}

// Alternatives of a syllable table as a regular expression, first letter in upper case or not.
template <size_t N>
std::string anyOf(const std::array<const char*, N>& table, bool capital) {
  std::string out = "(?:";
  for (size_t i = 0; i < N; ++i) {
    std::string entry = table[i];
    if (capital) entry[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    out += (i ? "|" : "") + entry;
  }
  return out + ")";
}

TEST(NameGeneratorTest, NamesJoinTheSyllablePartsAndAYearOfTheirForm) {
  EXPECT_EQ(NameGenerator::currentName, "BlackBeard");
  const std::string person = anyOf(NameGenerator::titleNameSyllables, true) + "?" +
                             anyOf(NameGenerator::firstNameSyllables, true) +
                             anyOf(NameGenerator::firstNameSuffixes, false) + "?" +
                             anyOf(NameGenerator::lastNameSyllables, true) +
                             anyOf(NameGenerator::lastNameSuffixes, false) + "?";
  const std::regex shortForm("^" + person + "([0-9]{4})$");
  const std::regex longForm("^" + person + anyOf(NameGenerator::prepositionNameSylables, true) +
                            anyOf(NameGenerator::landNameSyllables, true) +
                            anyOf(NameGenerator::landNameSuffixes, false) + "([0-9]{4})$");
  platform::Random::setSeed(2024);
  int shortNames = 0, longNames = 0, withSpace = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = NameGenerator::CreateNewName();
    ASSERT_EQ(NameGenerator::currentName, name);
    std::smatch match;
    if (std::regex_match(name, match, longForm)) {
      const int year = std::stoi(match[1]);
      EXPECT_TRUE(year >= 1890 && year <= 2020) << name;
      ++longNames;
    } else if (std::regex_match(name, match, shortForm)) {
      const int year = std::stoi(match[1]);
      EXPECT_TRUE(year >= 1920 && year <= 2009) << name;
      ++shortNames;
    } else {
      ADD_FAILURE() << "unexpected shape: " << name;
    }
    // Spaces come only with the long form: its land just next to, or a land's "'s cove".
    if (name.find(' ') != std::string::npos) {
      EXPECT_TRUE(name.find("From The Land Just Next To") != std::string::npos ||
                  name.find("'s cove") != std::string::npos)
          << name;
      EXPECT_TRUE(std::regex_match(name, longForm)) << name;
      ++withSpace;
    }
  }
  // About 70 % short names, and a seventh of the long ones from the land just next to.
  EXPECT_NEAR(shortNames / 2000.0, 0.7, 0.05);
  EXPECT_GT(longNames, 0);
  EXPECT_GT(withSpace, 0);
  NameGenerator::reset();
}

}  // namespace

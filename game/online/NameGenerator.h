#pragma once
// Pirate-style army names for players who sign in without a name of their own, such as
// "JacksonBeard1955" or "StanBarnFromWreckshire1903". Draws come from the engine's random
// generator, so a seeded run names its players the same way.

#include <array>
#include <string>

namespace game {

/// The static army name generator.
class NameGenerator {
 public:
  NameGenerator() = delete;

  /// The last generated name; "BlackBeard" until the first generation.
  static inline std::string currentName = "BlackBeard";

  static constexpr std::array<const char*, 6> titleNameSyllables = {"black", "rumbly", "silver",
                                                                    "big",   "brauny", "scraggley"};
  static constexpr std::array<const char*, 11> firstNameSyllables = {
      "stan", "rup", "jack", "will", "barth", "stede", "franc", "calico", "ed", "ching", "zheng"};
  static constexpr std::array<const char*, 13> firstNameSuffixes = {
      "ert", "son",  "iam",   "olomew", "is",  "ward", "less",
      "lin", "anor", "ridge", "west",   "ing", "yi"};
  static constexpr std::array<const char*, 9> lastNameSyllables = {
      "beard", "silver", "swash", "barn", "trundle", "blunder", "cut", "swinger", "trunk"};
  static constexpr std::array<const char*, 10> lastNameSuffixes = {
      "beard", "less", "more", "cut", "pearl", "buckler", "inger", "swinger", "trunk", "cannon"};
  static constexpr std::array<const char*, 7> prepositionNameSylables = {
      "from", "of", "from The Land Just Next To", "from", "of", "from", "of"};
  static constexpr std::array<const char*, 17> landNameSyllables = {
      "wonder", "crab",  "ham",  "heath", "well",   "drakens", "smuggler", "scavenger", "wreck",
      "west",   "north", "east", "south", "winter", "night",   "sun",      "coastal"};
  static constexpr std::array<const char*, 15> landNameSuffixes = {
      "berg", "stein", "land",   "veld", "belt", "island",  "isle", "and",
      "ford", "shire", "county", "town", "ica",  "'s cove", "coast"};

  // Working state kept between calls.
  static inline std::string titleName, firstName, lastName, prepositionName, landName;
  static inline std::string titleNameLetter, firstNameLetter, lastNameLetter, prepositionNameLetter,
      landNameLetter;
  static inline int numberOfSyllablesInTitleName = 0, numberOfSyllablesInFirstName = 0,
                    numberOfSyllablesInLastName = 0, numberOfSyllablesInPrepositionName = 0,
                    numberOfSyllablesInLandName = 0;

  /// Generates a new name, keeps it in currentName and returns it.
  static std::string CreateNewName();

  /// Back to the state before the first generation (tests).
  static void reset();
};

}  // namespace game

#include "game/online/NameGenerator.h"

#include <cctype>

#include "platform/core/Random.h"

namespace game {

namespace {

// A draw in [a, b).
int draw(int a, int b) {
  return platform::Random::rangeInt(a, b);
}

template <size_t N>
std::string pick(const std::array<const char*, N>& table) {
  return table[static_cast<size_t>(draw(0, static_cast<int>(N)))];
}

// One part from a table: as many picks as the syllable count (a draw in [1, 2), so one), with its
// first character in upper case.
template <size_t N>
std::string buildPart(const std::array<const char*, N>& table, int& syllables,
                      std::string& firstLetter) {
  syllables = draw(1, 2);
  std::string part;
  for (int i = 0; i < syllables; ++i)
    part += pick(table);
  if (!part.empty()) part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
  firstLetter = part.substr(0, 1);
  return part;
}

}  // namespace

std::string NameGenerator::CreateNewName() {
  titleName.clear();
  titleNameLetter.clear();
  if (draw(0, 100) < 30)
    titleName = buildPart(titleNameSyllables, numberOfSyllablesInTitleName, titleNameLetter);

  firstName = buildPart(firstNameSyllables, numberOfSyllablesInFirstName, firstNameLetter);
  if (draw(0, 100) <= 49) firstName += pick(firstNameSuffixes);

  lastName = buildPart(lastNameSyllables, numberOfSyllablesInLastName, lastNameLetter);
  if (draw(0, 100) <= 49) lastName += pick(lastNameSuffixes);

  // Built on every call, also when the short form is chosen.
  prepositionName =
      buildPart(prepositionNameSylables, numberOfSyllablesInPrepositionName, prepositionNameLetter);
  landName = buildPart(landNameSyllables, numberOfSyllablesInLandName, landNameLetter);
  landName += pick(landNameSuffixes);

  if (draw(0, 100) <= 69) {
    currentName = titleName + firstName + lastName + std::to_string(draw(1920, 2010));
  } else {
    currentName = titleName + firstName + lastName + prepositionName + landName +
                  std::to_string(draw(1890, 2021));
  }
  return currentName;
}

void NameGenerator::reset() {
  currentName = "BlackBeard";
  for (std::string* s :
       {&titleName, &firstName, &lastName, &prepositionName, &landName, &titleNameLetter,
        &firstNameLetter, &lastNameLetter, &prepositionNameLetter, &landNameLetter})
    s->clear();
  numberOfSyllablesInTitleName = numberOfSyllablesInFirstName = numberOfSyllablesInLastName =
      numberOfSyllablesInPrepositionName = numberOfSyllablesInLandName = 0;
}

}  // namespace game

#pragma once
// The fields an army document may hold, their types and the limits on their values: one table
// for the embedded store and for ironfield-server, so the game's offline and online stores refuse
// and accept the same writes.

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

/// Type of a known field.
enum class ArmyFieldType { Int, String, IntArray };

/// One field of an army document.
struct ArmyFieldSpec {
  std::string_view name;
  ArmyFieldType type;
};

/// Every field of an army document.
inline constexpr std::array<ArmyFieldSpec, 13> kArmyFieldTable = {{
    {"ArmyName", ArmyFieldType::String},
    {"ArmyLevel", ArmyFieldType::Int},
    {"DefeseWin", ArmyFieldType::Int},
    {"DefeseLost", ArmyFieldType::Int},
    {"ArmyAtkCell", ArmyFieldType::Int},
    {"ArmyDefCell", ArmyFieldType::Int},
    {"uid", ArmyFieldType::String},
    {"TroopsLevels", ArmyFieldType::IntArray},
    {"ArmyArray", ArmyFieldType::IntArray},
    {"userLevels", ArmyFieldType::Int},
    {"userGems", ArmyFieldType::Int},
    {"atkPotions", ArmyFieldType::Int},
    {"defPotions", ArmyFieldType::Int},
}};

/// Longest string value, in characters (Unicode code points): room for the longest army name the
/// game generates (81) and for an account id in "uid" (up to 128).
inline constexpr std::size_t kMaxFieldString = 128;
/// Longest display name, in characters: it is published as the army's "ArmyName".
inline constexpr std::size_t kMaxDisplayName = kMaxFieldString;
/// Most entries of an int array value: one per cell of the 12 x 12 army grid.
inline constexpr std::size_t kMaxFieldArray = 144;

}  // namespace platform

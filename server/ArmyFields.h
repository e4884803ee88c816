#pragma once
// The fields an army document may hold, their types, and the checks a written value must pass.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace server {

enum class FieldType { Int, String, IntArray };

struct ArmyField {
  std::string_view name;
  FieldType type;
};

/// Every field of an army document, in the order of the table's columns.
inline constexpr std::array<ArmyField, 13> kArmyFields = {{
    {"ArmyName", FieldType::String},
    {"ArmyLevel", FieldType::Int},
    {"DefeseWin", FieldType::Int},
    {"DefeseLost", FieldType::Int},
    {"ArmyAtkCell", FieldType::Int},
    {"ArmyDefCell", FieldType::Int},
    {"uid", FieldType::String},
    {"TroopsLevels", FieldType::IntArray},
    {"ArmyArray", FieldType::IntArray},
    {"userLevels", FieldType::Int},
    {"userGems", FieldType::Int},
    {"atkPotions", FieldType::Int},
    {"defPotions", FieldType::Int},
}};

/// Longest string value and display name, in characters (Unicode code points): room for the
/// longest army name the game generates (81) and for an account id in "uid" (up to 128).
inline constexpr std::size_t kMaxStringChars = 128;
/// Longest int array: one entry per cell of the 12 x 12 army grid.
inline constexpr std::size_t kMaxArrayEntries = 144;

/// The field called `name`, or null when documents have no such field.
const ArmyField* findArmyField(std::string_view name);
/// Index of `field` in kArmyFields.
std::size_t armyFieldIndex(const ArmyField& field);
/// Number of Unicode code points in the UTF-8 text `text`.
std::size_t utf8Length(std::string_view text);
/// Whether `value` is a JSON integer inside the 32-bit range.
bool isInt32(const nlohmann::json& value);

/// Checks a field map sent by a client. Empty when every member is a known field with a value of
/// its type; otherwise the message for the first fault ("unknown field \"X\"", ...).
std::string checkArmyFields(const nlohmann::json& fields);

/// Whether a player other than the owner may write `fields` (already checked) over the stored
/// defense counts: only "DefeseWin" and "DefeseLost", each with 0 <= new <= stored + 1.
bool otherPlayerMayWrite(const nlohmann::json& fields, std::int64_t storedWin,
                         std::int64_t storedLost);

}  // namespace server

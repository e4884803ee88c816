#pragma once
// The fields an army document may hold, their types, and the checks a written value must pass.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/services/ArmyFieldTable.h"

namespace server {

// The game's own table, so the server and the game's embedded store check writes alike.
using FieldType = platform::ArmyFieldType;
using ArmyField = platform::ArmyFieldSpec;

/// Every field of an army document, in the order of the table's columns.
inline constexpr const auto& kArmyFields = platform::kArmyFieldTable;

/// Longest string value, in characters (Unicode code points).
inline constexpr std::size_t kMaxStringChars = platform::kMaxFieldString;
/// Longest display name, in characters.
inline constexpr std::size_t kMaxDisplayNameChars = platform::kMaxDisplayName;
/// Longest int array.
inline constexpr std::size_t kMaxArrayEntries = platform::kMaxFieldArray;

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

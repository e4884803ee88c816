#pragma once
// What an army document may hold and who may write it: the fields and their types, the limits
// on values, and the rule that a player writes his own document while others may only raise its
// defense counts by one. The embedded store applies the same rules as the online server.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/ArmyFieldTable.h"
#include "platform/services/DocumentStore.h"
#include "platform/services/ServiceError.h"

namespace platform {

/// The one collection the online mode uses.
inline constexpr const char* kArmyCollection = "armys";
/// The type of a known field; none for an unknown name.
std::optional<ArmyFieldType> armyFieldType(const std::string& name);

/// A write's fields against the field list and limits; the first fault, or none.
std::optional<ServiceError> checkArmyFields(const FieldMap& fields);

/// Whether `callerId` may merge `fields` into the document `documentId`, which `ownerId` owns (the
/// account that created it under a fresh id, else the account with the document's id) and which
/// holds `stored`. Anyone but the owner may only write "DefeseWin" and "DefeseLost", each to at
/// most one more than stored (absent counts as 0) and not below 0.
std::optional<ServiceError> checkArmyWrite(const std::string& callerId,
                                           const std::string& documentId,
                                           const std::string& ownerId, const FieldMap& stored,
                                           const FieldMap& fields);

/// Characters of UTF-8 text (every byte that does not continue a character).
size_t characterCount(const std::string& text);

/// Fields as a JSON object (ints, strings, int arrays).
nlohmann::json fieldsToJson(const FieldMap& fields);
/// A JSON object of fields; none when it is not an object or a member is not an int, a string or
/// an array of ints (garbage from outside).
std::optional<FieldMap> fieldsFromJson(const nlohmann::json& object);

}  // namespace platform

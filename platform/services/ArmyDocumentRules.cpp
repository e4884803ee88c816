#include "platform/services/ArmyDocumentRules.h"

#include <array>
#include <limits>
#include <string>
#include <utility>

namespace platform {

namespace {

bool fitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// The counts another player's result may set.
bool isDefenseCount(const std::string& name) {
  return name == "DefeseWin" || name == "DefeseLost";
}

}  // namespace

size_t characterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    count += (c & 0xC0) != 0x80;
  return count;
}

std::optional<ArmyFieldType> armyFieldType(const std::string& name) {
  for (const ArmyFieldSpec& field : kArmyFieldTable) {
    if (name == field.name) return field.type;
  }
  return std::nullopt;
}

std::optional<ServiceError> checkArmyFields(const FieldMap& fields) {
  for (const auto& [name, value] : fields) {
    const std::optional<ArmyFieldType> type = armyFieldType(name);
    if (!type) return ServiceErrors::invalidField("unknown field \"" + name + "\"");
    switch (*type) {
      case ArmyFieldType::Int:
        if (!std::holds_alternative<std::int64_t>(value))
          return ServiceErrors::invalidField("field \"" + name + "\" must be an int");
        if (!fitsInt32(std::get<std::int64_t>(value)))
          return ServiceErrors::invalidField("field \"" + name + "\" is outside the 32-bit range");
        break;
      case ArmyFieldType::String:
        if (!std::holds_alternative<std::string>(value))
          return ServiceErrors::invalidField("field \"" + name + "\" must be a string");
        if (characterCount(std::get<std::string>(value)) > kMaxFieldString)
          return ServiceErrors::invalidField("field \"" + name + "\" is longer than " +
                                             std::to_string(kMaxFieldString) + " characters");
        break;
      case ArmyFieldType::IntArray: {
        const auto* list = std::get_if<std::vector<std::int64_t>>(&value);
        if (!list)
          return ServiceErrors::invalidField("field \"" + name + "\" must be an int array");
        if (list->size() > kMaxFieldArray)
          return ServiceErrors::invalidField("field \"" + name + "\" has more than 144 entries");
        for (std::int64_t entry : *list) {
          if (!fitsInt32(entry))
            return ServiceErrors::invalidField("field \"" + name +
                                               "\" holds an int outside the 32-bit range");
        }
        break;
      }
    }
  }
  return std::nullopt;
}

std::optional<ServiceError> checkArmyWrite(const std::string& callerId,
                                           const std::string& documentId,
                                           const std::string& ownerId, const FieldMap& stored,
                                           const FieldMap& fields) {
  if (callerId.empty()) return ServiceErrors::unauthenticated();
  if (std::optional<ServiceError> fault = checkArmyFields(fields)) return fault;
  const std::string& owner = ownerId.empty() ? documentId : ownerId;
  if (callerId == owner) return std::nullopt;
  for (const auto& [name, value] : fields) {
    if (!isDefenseCount(name)) return ServiceErrors::forbidden();
    const std::int64_t next = std::get<std::int64_t>(value);
    auto old = stored.find(name);
    const std::int64_t before = old == stored.end() ? 0 : fieldInt(old->second);
    if (next < 0 || next > before + 1) return ServiceErrors::forbidden();
  }
  return std::nullopt;
}

nlohmann::json fieldsToJson(const FieldMap& fields) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, value] : fields) {
    // A structured binding is captured through a reference of its own (clang before 16).
    const std::string& key = name;
    std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
  }
  return out;
}

namespace {

// A JSON integer above the int64 range: read as int64 it would wrap round to another value.
bool beyondInt64(const nlohmann::json& value) {
  return value.is_number_unsigned() &&
         value.get<std::uint64_t>() >
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

std::optional<FieldMap> fieldsFromJson(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  FieldMap out;
  for (const auto& [name, value] : object.items()) {
    if (beyondInt64(value)) {
      return std::nullopt;  // no int field holds it
    } else if (value.is_number_integer()) {
      out[name] = value.get<std::int64_t>();
    } else if (value.is_string()) {
      out[name] = value.get<std::string>();
    } else if (value.is_array()) {
      std::vector<std::int64_t> list;
      for (const auto& entry : value) {
        if (!entry.is_number_integer() || beyondInt64(entry)) return std::nullopt;
        list.push_back(entry.get<std::int64_t>());
      }
      out[name] = std::move(list);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace platform

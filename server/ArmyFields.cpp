#include "server/ArmyFields.h"

#include <limits>
#include <string>

namespace server {

const ArmyField* findArmyField(std::string_view name) {
  for (const auto& field : kArmyFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::size_t armyFieldIndex(const ArmyField& field) {
  return static_cast<std::size_t>(&field - kArmyFields.data());
}

std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool isInt32(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  }
  if (!value.is_number_integer()) return false;
  auto number = value.get<std::int64_t>();
  return number >= std::numeric_limits<std::int32_t>::min() &&
         number <= std::numeric_limits<std::int32_t>::max();
}

std::string checkArmyFields(const nlohmann::json& fields) {
  if (!fields.is_object()) return "the body must be a JSON object of fields";
  for (const auto& [name, value] : fields.items()) {
    const ArmyField* field = findArmyField(name);
    if (!field) return "unknown field \"" + name + "\"";
    switch (field->type) {
      case FieldType::Int:
        if (!isInt32(value)) return "field \"" + name + "\" must be a 32-bit integer";
        break;
      case FieldType::String:
        if (!value.is_string()) return "field \"" + name + "\" must be a string";
        if (utf8Length(value.get_ref<const std::string&>()) > kMaxStringChars)
          return "field \"" + name + "\" is longer than " + std::to_string(kMaxStringChars) +
                 " characters";
        break;
      case FieldType::IntArray:
        if (!value.is_array()) return "field \"" + name + "\" must be an array of integers";
        if (value.size() > kMaxArrayEntries)
          return "field \"" + name + "\" has more than 144 entries";
        for (const auto& entry : value) {
          if (!isInt32(entry)) return "field \"" + name + "\" must hold only 32-bit integers";
        }
        break;
    }
  }
  return {};
}

bool otherPlayerMayWrite(const nlohmann::json& fields, std::int64_t storedWin,
                         std::int64_t storedLost) {
  for (const auto& [name, value] : fields.items()) {
    std::int64_t stored;
    if (name == "DefeseWin") {
      stored = storedWin;
    } else if (name == "DefeseLost") {
      stored = storedLost;
    } else {
      return false;
    }
    auto wanted = value.get<std::int64_t>();
    if (wanted < 0 || wanted > stored + 1) return false;
  }
  return true;
}

}  // namespace server

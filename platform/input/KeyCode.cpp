#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

struct KeyNames {
  const char* enumName;
  const char* inputName;
};

constexpr std::array<KeyNames, kKeyCodeCount> kKeyNames = {{
#define IRONFIELD_KEY_ENTRY(code, name) {#code, name},
    IRONFIELD_KEY_CODES(IRONFIELD_KEY_ENTRY)
#undef IRONFIELD_KEY_ENTRY
}};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

const char* keyName(KeyCode key) {
  const auto index = static_cast<size_t>(key);
  return index < kKeyNames.size() ? kKeyNames[index].inputName : "none";
}

const char* keyEnumName(KeyCode key) {
  const auto index = static_cast<size_t>(key);
  return index < kKeyNames.size() ? kKeyNames[index].enumName : "None";
}

std::optional<KeyCode> keyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    if (equalsIgnoreCase(name, kKeyNames[i].inputName) ||
        equalsIgnoreCase(name, kKeyNames[i].enumName))
      return static_cast<KeyCode>(i);
  }
  return std::nullopt;
}

void FieldCodec<KeyCode>::read(const Json& v, KeyCode& f, ReadContext&) {
  if (!v.is_string()) throw FieldError("expected a key name such as \"x\" or \"left shift\"");
  const auto key = keyFromName(v.get<std::string>());
  if (!key) throw FieldError("unknown key \"" + v.get<std::string>() + "\"");
  f = *key;
}

}  // namespace platform

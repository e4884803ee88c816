#include "platform/anim/AssetJson.h"

#include <fstream>

#include "platform/assets/Resources.h"

namespace platform::animjson {

Json readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ResourceError(file.string() + ": cannot be opened");
  Json document = Json::parse(in, nullptr, false);
  if (document.is_discarded()) throw ResourceError(file.string() + ": not valid JSON");
  return document;
}

Where Where::operator/(const std::string& key) const {
  return Where(file_, path_.empty() ? key : path_ + "." + key);
}

Where Where::operator[](size_t index) const {
  return Where(file_, path_ + "[" + std::to_string(index) + "]");
}

void Where::fail(const std::string& message) const {
  throw ResourceError(file_ + ": " + (path_.empty() ? "" : path_ + ": ") + message);
}

const Json& Where::object(const Json& value, std::initializer_list<const char*> allowed) const {
  if (!value.is_object()) fail("expected an object");
  for (const auto& [key, member] : value.items()) {
    bool found = false;
    for (const char* name : allowed)
      found = found || key == name;
    if (!found) (*this / key).fail("unknown field");
  }
  return value;
}

const Json& Where::list(const Json& value) const {
  if (!value.is_array()) fail("expected a list");
  return value;
}

std::string Where::string(const Json& object, const char* key, const std::string& fallback) const {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_string()) (*this / key).fail("expected a string");
  return it->get<std::string>();
}

float Where::number(const Json& object, const char* key, float fallback) const {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  try {
    return numberInRange<float>(*it);
  } catch (const FieldError& e) {
    (*this / key).fail(e.what());
  }
}

bool Where::boolean(const Json& object, const char* key, bool fallback) const {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) (*this / key).fail("expected true or false");
  return it->get<bool>();
}

std::string Where::requiredString(const Json& object, const char* key) const {
  if (!object.contains(key)) (*this / key).fail("missing");
  return string(object, key, "");
}

}  // namespace platform::animjson

#pragma once
// Reading the anim module's JSON resources with messages that name the file and the field
// ("Knight.controller.json: states[1].speed: expected a number").

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/core/FieldCodec.h"

namespace platform::animjson {

/// Parses a JSON file; throws ResourceError naming the file.
Json readFile(const std::filesystem::path& file);

/// A position inside a document, for messages.
class Where {
 public:
  Where(std::string file, std::string path = "") : file_(std::move(file)), path_(std::move(path)) {}
  /// A member of this object ("states" → "states", then "speed" → "states[1].speed").
  Where operator/(const std::string& key) const;
  /// An element of this list.
  Where operator[](size_t index) const;
  /// Throws ResourceError "file: path: message".
  [[noreturn]] void fail(const std::string& message) const;

  /// The object at this place; rejects keys that are not in `allowed`.
  const Json& object(const Json& value, std::initializer_list<const char*> allowed) const;
  /// The list at this place.
  const Json& list(const Json& value) const;
  /// Member readers with a default when the key is absent.
  std::string string(const Json& object, const char* key, const std::string& fallback) const;
  float number(const Json& object, const char* key, float fallback) const;
  bool boolean(const Json& object, const char* key, bool fallback) const;
  /// A required string member.
  std::string requiredString(const Json& object, const char* key) const;

 private:
  std::string file_;
  std::string path_;
};

}  // namespace platform::animjson

#pragma once
// What the built-in services read at start: their data files (JSON under assets/data) and the
// option lists of environment variables that inject failures ("init-fail,delay=2").

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

/// The JSON document in `file`; nullopt (and `error` set to the file and what is wrong) when it
/// cannot be read or is not JSON.
std::optional<nlohmann::json> readDataFile(const std::filesystem::path& file, std::string* error);

/// Calls `option(key, value)` for each comma-separated "key" or "key=value" of the environment
/// variable `name` (value "" when none); nothing when it is unset.
void forEachEnvironmentOption(
    const char* name,
    const std::function<void(const std::string& key, const std::string& value)>& option);

}  // namespace platform

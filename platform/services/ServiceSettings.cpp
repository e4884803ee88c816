#include "platform/services/ServiceSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

std::optional<nlohmann::json> readDataFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    if (error) *error = file.string() + ": not valid JSON: " + e.what();
    return std::nullopt;
  }
}

void forEachEnvironmentOption(
    const char* name,
    const std::function<void(const std::string& key, const std::string& value)>& option) {
  const char* env = std::getenv(name);
  if (!env) return;
  std::stringstream items(env);
  std::string item;
  while (std::getline(items, item, ',')) {
    const auto eq = item.find('=');
    option(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
  }
}

}  // namespace platform

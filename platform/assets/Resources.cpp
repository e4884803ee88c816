#include "platform/assets/Resources.h"

#include <cstdlib>
#include <fstream>

#include <spdlog/spdlog.h>

#include "platform/assets/SceneFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace fs = std::filesystem;

namespace platform {

Resources& Resources::instance() {
  static Resources resources;
  return resources;
}

fs::path Resources::defaultRoot() {
  if (const char* env = std::getenv("IRONFIELD_ASSETS"); env && *env) return env;
  if (fs::exists("assets/build.json")) return fs::absolute("assets");
#ifdef IRONFIELD_ASSET_DIR
  return IRONFIELD_ASSET_DIR;
#else
  return "assets";
#endif
}

void Resources::setRoot(const fs::path& root) {
  // The same folder again (however it is spelled) keeps what is loaded: scenes running now hold
  // its prefabs and resources. Another folder starts afresh.
  std::error_code same;
  if (root_.empty() || !fs::equivalent(root, root_, same)) clear();
  root_ = root;
  files_.clear();
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return;
  for (auto it = fs::recursive_directory_iterator(root_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file()) files_.emplace(it->path().filename().string(), it->path());
  }
}

fs::path Resources::find(const std::string& name, const std::string& suffix) const {
  auto it = files_.find(name + suffix);
  return it == files_.end() ? fs::path() : it->second;
}

std::vector<std::string> Resources::namesWithSuffix(const std::string& suffix) const {
  std::vector<std::string> names;
  for (const auto& [file, path] : files_) {
    if (file.size() > suffix.size() &&
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  return names;
}

std::shared_ptr<void> Resources::loadTyped(std::type_index type, const std::string& name) {
  auto cached = cache_.find({type, name});
  if (cached != cache_.end()) return cached->second;
  auto loader = loaders_.find(type);
  if (loader == loaders_.end())
    throw ResourceError("no loader is registered for the resource type of \"" + name + "\"");
  const fs::path file = find(name, loader->second.suffix);
  if (file.empty())
    throw ResourceError("no resource \"" + name + "\" (looked for " + name + loader->second.suffix +
                        " under " + root_.string() + ")");
  std::shared_ptr<void> resource;
  try {
    resource = loader->second.load(file);
  } catch (const std::exception& e) {
    // A loader's own ResourceError names file and field; anything else (a JSON type error, a
    // request for too much memory) gets the file's name in front.
    const std::string what = e.what();
    throw BrokenResourceError(dynamic_cast<const ResourceError*>(&e) ? what
                                                                     : file.string() + ": " + what);
  }
  cache_[{type, name}] = resource;
  return resource;
}

void Resources::logBroken(const BrokenResourceError& error) {
  spdlog::error("{}", error.what());
}

Scene& Resources::prefabLibrary() {
  if (!prefabLibrary_) {
    prefabLibrary_ = std::make_unique<Scene>("Prefabs");
    prefabLibrary_->markAsPrefabLibrary();
  }
  return *prefabLibrary_;
}

GameObject& Resources::prefab(const std::string& name) {
  auto it = prefabs_.find(name);
  if (it != prefabs_.end()) return *it->second;
  const fs::path file = find(name, ".prefab.json");
  if (file.empty())
    throw ResourceError("no prefab \"" + name + "\" (looked for " + name + ".prefab.json)");
  std::ifstream in(file);
  Json document = Json::parse(in, nullptr, false);
  if (document.is_discarded()) throw BrokenResourceError(file.string() + ": not valid JSON");
  try {
    GameObject& root = SceneFile::buildPrefab(prefabLibrary(), document, file.string());
    prefabs_[name] = &root;
    return root;
  } catch (const SceneLoadError& e) {
    throw BrokenResourceError(e.what());
  } catch (const std::exception& e) {
    throw BrokenResourceError(file.string() + ": " + e.what());
  }
}

void Resources::clear() {
  cache_.clear();
  prefabs_.clear();
  prefabLibrary_.reset();
}

}  // namespace platform

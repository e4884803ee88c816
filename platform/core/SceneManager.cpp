#include "platform/core/SceneManager.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {

SceneManager& SceneManager::instance() {
  static SceneManager manager;
  return manager;
}

void SceneManager::setLoader(Loader loader, std::vector<std::string> buildList) {
  loader_ = std::move(loader);
  buildList_ = std::move(buildList);
}

void SceneManager::loadScene(const std::string& name) {
  pending_ = name;
}

void SceneManager::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    spdlog::error("Scene build position {} is not in the build list ({} scenes)", buildIndex,
                  buildList_.size());
    return;
  }
  pending_ = buildList_[static_cast<size_t>(buildIndex)];
}

std::optional<std::string> SceneManager::applyPendingLoad() {
  if (!pending_) return std::nullopt;
  const std::string name = *pending_;
  pending_.reset();
  try {
    loadNow(name);
  } catch (const SceneLoadError& e) {
    spdlog::error("{}", e.what());
    return std::string(e.what());
  }
  return std::nullopt;
}

Scene& SceneManager::loadNow(const std::string& name) {
  if (!loader_) throw SceneLoadError("no scene loader is set up; cannot load \"" + name + "\"");
  if (loadObserver_) loadObserver_(name);
  // Build the new scene before the old one goes, so a broken file leaves the game where it was.
  std::unique_ptr<Scene> scene = loader_(name);
  const auto it = std::find(buildList_.begin(), buildList_.end(), name);
  scene->buildIndex = it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
  return setActiveScene(std::move(scene));
}

Scene& SceneManager::setActiveScene(std::unique_ptr<Scene> scene) {
  active_.reset();
  active_ = std::move(scene);
  return *active_;
}

void SceneManager::reset() {
  active_.reset();
  pending_.reset();
}

}  // namespace platform

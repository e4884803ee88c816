#pragma once
// Loads scenes by name or build position. A load asked for during a frame takes effect at the end
// of that frame; static state of the game survives it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace platform {

/// A scene that could not be built; the message names the file, object path and field.
struct SceneLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The active scene and pending scene loads.
class SceneManager {
 public:
  /// Builds a scene by name; throws SceneLoadError.
  using Loader = std::function<std::unique_ptr<Scene>(const std::string& name)>;

  static SceneManager& instance();

  /// Where scenes come from, and the build list (position 0 is the first scene).
  void setLoader(Loader loader, std::vector<std::string> buildList);
  const std::vector<std::string>& buildList() const { return buildList_; }

  /// The running scene, or nullptr before the first load.
  Scene* activeScene() const { return active_.get(); }
  /// Asks for `name` to be loaded at the end of the frame.
  void loadScene(const std::string& name);
  /// Asks for the scene at this build position to be loaded at the end of the frame.
  void loadScene(int buildIndex);
  /// Name of the scene asked for, if any.
  const std::optional<std::string>& pendingLoad() const { return pending_; }

  /// Loads a pending scene now, replacing the active one. On failure the old scene stays, the error
  /// is logged and returned.
  std::optional<std::string> applyPendingLoad();
  /// Loads `name` now (start-up and tools); throws SceneLoadError.
  Scene& loadNow(const std::string& name);
  /// Replaces the active scene by one built by hand (tests).
  Scene& setActiveScene(std::unique_ptr<Scene> scene);
  /// Unloads everything (tests, shutdown).
  void reset();
  /// Called with the scene's name just before any scene is built (a replay recorder notes the
  /// start conditions here); empty: nobody listens.
  void setLoadObserver(std::function<void(const std::string& name)> observer) {
    loadObserver_ = std::move(observer);
  }

 private:
  Loader loader_;
  std::vector<std::string> buildList_;
  std::unique_ptr<Scene> active_;
  std::optional<std::string> pending_;
  std::function<void(const std::string&)> loadObserver_;
};

}  // namespace platform

#pragma once
// A button's way to another scene: loads a scene by name, optionally handing it a campaign level
// index first. The "End screen" goes back to the menu with it, and the minimal menu opens the
// first level.

#include <string>

#include "platform/core/Component.h"

namespace game {

/// Loads a named scene when its operation is called.
class SceneLink : public platform::Behaviour {
 public:
  /// Scene to load.
  std::string scene = "Menu";
  /// Campaign level index handed over before loading; negative leaves it as it is.
  int levelToLoad = -1;

  template <class V>
  void visit(V& v) {
    v("scene", scene);
    v("levelToLoad", levelToLoad);
  }

  /// Loads the scene at the end of the frame.
  void open();
};

}  // namespace game

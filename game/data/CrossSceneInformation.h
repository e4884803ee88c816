#pragma once
// Values handed from one scene to the next. They live for the whole run and are never stored.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

/// The static hand-over record between scenes (no instances).
struct CrossSceneInformation {
  CrossSceneInformation() = delete;

  /// Set by a placement controller's menu step: the menu opens the troop upgrade panel at once.
  static inline bool openTroops = false;
  /// True until one ad service initialisation has succeeded.
  static inline bool adsInitialized = true;
  /// Set once the rating reward is known to be paid; the reward is paid only while it is false.
  static inline bool rated = false;
  /// Number of shares this run.
  static inline int shared = 0;
  /// Index of the campaign level to load (or being played).
  static inline int levelToLoad = 0;
  /// The army document the army editor last published (field name → value); empty before that.
  static inline std::map<std::string, nlohmann::json> publishedArmy;

  /// Puts every field back to its value at application start (tests, a restart of the game loop).
  static void reset();
};

}  // namespace game

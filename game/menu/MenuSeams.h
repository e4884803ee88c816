#pragma once
// Where the menu calls into online play (sign-in listener, document sync). That module installs
// its calls here; until it does, each call is a no-op, so the menu runs offline without it.

#include <functional>

namespace game {

class Menu;

/// The menu's calls into modules built later; empty ones do nothing.
struct MenuSeams {
  MenuSeams() = delete;

  /// Menu start: take the sign-in service into `menu.auth` and listen to sign-in changes.
  static inline std::function<void(Menu& menu)> initializeCloud;
  /// Menu destroyed: stop listening and clear `menu.auth`.
  static inline std::function<void(Menu& menu)> shutdownCloud;
  /// Before the online menu opens, when "UserId" is stored: copy progress, gems, potions and
  /// troop levels into the player's army document.
  static inline std::function<void(Menu& menu)> writeCloudGemsLevelsPotions;

  /// Removes every installed call (tests).
  static void reset() {
    initializeCloud = nullptr;
    shutdownCloud = nullptr;
    writeCloudGemsLevelsPotions = nullptr;
  }
};

}  // namespace game

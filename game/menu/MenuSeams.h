#pragma once
// Where the menu calls into online play (sign-in listener, document sync) and the rate popup. Those
// modules install their calls here; until they do, each call is a no-op, so the menu runs offline
// without them.

#include <functional>

namespace game {

class Menu;

/// The menu's calls into modules built later; empty ones do nothing.
struct MenuSeams {
  MenuSeams() = delete;

  /// Menu start: ask the rate popup to show itself when its own conditions are met.
  static inline std::function<void()> showRatePopupIfDue;
  /// Menu start: take the sign-in service into `menu.auth` and listen to sign-in changes.
  static inline std::function<void(Menu& menu)> initializeCloud;
  /// Menu destroyed: stop listening and clear `menu.auth`.
  static inline std::function<void(Menu& menu)> shutdownCloud;
  /// Before the online menu opens, when "UserId" is stored: copy progress, gems, potions and
  /// troop levels into the player's army document.
  static inline std::function<void(Menu& menu)> writeCloudGemsLevelsPotions;
  /// The rate button: open the rate popup and pay the rating reward once.
  static inline std::function<void(Menu& menu)> forceShowPopup;

  /// Removes every installed call (tests).
  static void reset() {
    showRatePopupIfDue = nullptr;
    initializeCloud = nullptr;
    shutdownCloud = nullptr;
    writeCloudGemsLevelsPotions = nullptr;
    forceShowPopup = nullptr;
  }
};

}  // namespace game

#pragma once
// The menu's side of online play, installed into its seams: the menu's own sign-in listener (it
// only logs the changes) and the sync of progress and gems into the army document before the
// online menu opens.

namespace game {

class Menu;

/// The menu's online calls.
struct MenuOnline {
  MenuOnline() = delete;

  /// Installs the calls below into MenuSeams.
  static void install();

  /// Takes the sign-in service into `menu.auth`, listens to its changes and handles the state.
  static void InitializeCloud(Menu& menu);
  /// Logs "Signed in"/"Signed out" with the account id, then the display name, on a change.
  static void AuthStateChanged(Menu& menu);
  /// Stops listening and clears `menu.auth`.
  static void shutdownCloud(Menu& menu);
  /// When signed in: the timed write of "userLevels" and "userGems" to the player's document.
  static void writeCloudGemsLevelsPotions(Menu& menu);
};

}  // namespace game

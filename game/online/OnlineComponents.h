#pragma once
// Registers the online menu's components and installs the menu's online calls.

namespace game {

/// LoginOnline, GetArmysPublished, VerticalArmyCell, GetPlayerStats; the menu's sign-in listener
/// and document sync.
void registerOnlineComponents();

}  // namespace game

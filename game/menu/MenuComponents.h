#pragma once
// Registration entry point of the menu module.

namespace game {

/// Registers Menu, TroopSelector, BackToMenu, GoToHome, animateBackgroundMenu, PlayerGems and
/// ShopPreview with their operations, and the canvas-group alpha the menu's fades animate
/// (idempotent).
void registerMenuComponents();

}  // namespace game

#pragma once
// Registers the reward components (potion shop, dialog view, share, rate, daily rewards, deep
// links) with the component registry.

namespace game {

/// Adds every reward component type and its operations.
void registerRewardsComponents();

}  // namespace game

#pragma once
// Registers the component and resource types the game's scene and prefab files use.

namespace fuzz {

/// Every component type and resource loader that app/Registration.cpp registers, minus the
/// renderer's preview hooks.
void registerGameComponents();

}  // namespace fuzz

#pragma once
// Control bindings inside a prefab name objects of the prefab itself. The engine copies a prefab
// without re-pointing those targets, so a copy's buttons would call the prefab's own components.
// Until instantiate re-points them, a prefab's main component calls this when it wakes.

namespace platform {
class GameObject;
}

namespace game {

/// Re-points every binding of the buttons, dropdowns, sliders and toggles below `copyRoot` whose
/// target lies in the prefab library to the object at the same path below `copyRoot`. Bindings
/// that already target a live scene object are left alone.
void repointPrefabBindings(platform::GameObject& copyRoot);

}  // namespace game

#pragma once
// Registration entry point of the placement module.

namespace game {

/// Registers CharacterPlacement (with the operations scene controls call), CharacterSelector,
/// DropDownController, SceneLink, StateSound and ClickSound, and the UI properties the panel clips
/// animate ("CanvasGroup.alpha", "RectTransform.anchoredPosition.x/y") unless the UI module has
/// them.
/// Safe to call more than once.
void registerPlacementComponents();

}  // namespace game

#pragma once
// Registration entry point of the UI module.

namespace platform {

/// Registers every UI component type with its fields and the operations scenes call (Dropdown.show,
/// Dropdown.hide, Slider.setValue, Text.setText, ...), and the sprite loader for ".png". Safe to
/// call more than once.
void registerUiComponents();

}  // namespace platform

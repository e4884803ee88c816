#pragma once
// Registration entry point of the input module.

namespace platform {

/// Registers what the input module adds to scenes. Input has no components of its own yet; key
/// fields (KeyCode) read by name through their codec. Safe to call more than once.
void registerInputComponents();

}  // namespace platform

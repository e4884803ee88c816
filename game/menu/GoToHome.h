#pragma once
// The home button: straight back to the menu, without a fade.

#include "platform/core/Component.h"

namespace game {

/// Loads "Menu" at once.
class GoToHome : public platform::Behaviour {
 public:
  template <class V>
  void visit(V&) {}

  void GoToHomeClick();
};

}  // namespace game

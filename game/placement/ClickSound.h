#pragma once
// The click of a button made from a prefab. A prefab's bindings cannot reach the scene's "UI Sound"
// object, so such a button carries its own audio source and this component plays it; the click
// handler is wired when each copy wakes, as handlers are not copied with the template.

#include "platform/core/Component.h"

namespace game {

/// Plays the audio source on its object at every click of the button there.
class ClickSound : public platform::Behaviour {
 public:
  template <class V>
  void visit(V&) {}

 protected:
  void awake() override;
};

}  // namespace game

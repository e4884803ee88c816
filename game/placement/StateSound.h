#pragma once
// A sound cue for an animated panel: plays the object's audio source each time an animator enters
// a named state from another one, so the end panel's "Victory" and "Defeat" states are heard
// without the controller that fires their triggers knowing about sound.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
}

namespace game {

/// Plays the audio source on its object when `animator` enters `state`.
class StateSound : public platform::Behaviour {
 public:
  /// The animator watched; empty: the one on this object.
  platform::Ref<platform::Animator> animator;
  /// Name of the state whose entry is heard.
  std::string state;

  template <class V>
  void visit(V& v) {
    v("animator", animator);
    v("state", state);
  }

 protected:
  void start() override;
  // After the frame's updates, so an entry is heard in the frame the animator makes it.
  void lateUpdate() override;

 private:
  platform::Animator* watched() const;
  bool entered();

  bool inState_ = false;  // the animator was in `state` at the last look
};

}  // namespace game

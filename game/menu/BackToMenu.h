#pragma once
// The way back from the castle, the sandbox and the online screens: a fade, then the first scene
// of the build (the menu).

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"

namespace game {

/// Back-to-menu button behind a fade.
class BackToMenu : public platform::Behaviour {
 public:
  /// Seconds between the fade and the load.
  static constexpr float kFadeSeconds = 0.5f;

  /// Full-screen fade; trigger "fade".
  platform::Ref<platform::Animator> transition;

  template <class V>
  void visit(V& v) {
    v("transition", transition);
  }

  /// Fades, then loads build position 0.
  void back();

 private:
  platform::Sequence goBack();
};

}  // namespace game

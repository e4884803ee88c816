#include "game/placement/StateSound.h"

#include <spdlog/spdlog.h>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/fx/AudioSource.h"

namespace game {

platform::Animator* StateSound::watched() const {
  if (platform::Animator* chosen = animator.get()) return chosen;
  return getComponent<platform::Animator>();
}

bool StateSound::entered() {
  const platform::Animator* anim = watched();
  const bool inside = anim && anim->currentStateName() == state;
  const bool entry = inside && !inState_;
  inState_ = inside;
  return entry;
}

void StateSound::start() {
  // The state the animator starts in was not entered by anything the player saw.
  entered();
}

void StateSound::lateUpdate() {
  if (!entered()) return;
  auto* source = getComponent<platform::AudioSource>();
  if (!source) {
    spdlog::warn("StateSound on \"{}\": no audio source to play the \"{}\" sound",
                 gameObject().name, state);
    return;
  }
  source->play();
}

}  // namespace game

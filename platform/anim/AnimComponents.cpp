/*
 * Connects the animation and particle types to two process-wide tables: the component registry,
 * which gets each type under a name along with its named operations, and the resources, which get
 * a load function for each file suffix.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Resources.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/fx/ParticleSystem.h"

namespace platform {

void registerAnimComponents() {
  auto& registry = ComponentRegistry::instance();
  registry.add<Animator>("Animator")
      .operation("setTrigger", &Animator::setTrigger)
      .operation("resetTrigger", &Animator::resetTrigger)
      .operation("play", &Animator::play)
      .operation("rebind", &Animator::rebind);
  registry.add<ParticleSystem>("ParticleSystem")
      .operation("play", &ParticleSystem::play)
      .operation("stop", &ParticleSystem::stop)
      .operation("clear", &ParticleSystem::clear);

  Resources& resources = Resources::instance();
  // AnimationClip::loadFile strips this same suffix to form the clip's name, so both have to use
  // the one constant.
  resources.registerLoader<AnimationClip>(AnimationClip::kSuffix, &AnimationClip::loadFile);
  resources.registerLoader<AnimatorController>(AnimatorController::kSuffix,
                                               &AnimatorController::loadFile);
}

}  // namespace platform

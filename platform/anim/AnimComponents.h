#pragma once
// Registration of the animation and particle components and of the clip and controller loaders.

namespace platform {

/// Registers Animator and ParticleSystem with the component registry and the ".clip.json" and
/// ".controller.json" loaders with Resources (idempotent).
void registerAnimComponents();

}  // namespace platform

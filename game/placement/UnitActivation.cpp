#include "game/placement/UnitActivation.h"

#include "game/battle/Archer.h"
#include "game/battle/Unit.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/fx/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace game {

namespace {

constexpr const char* kStart = "Start";

void switchUnit(platform::GameObject& unit, bool alive) {
  if (auto* agent = unit.getComponent<platform::NavMeshAgent>()) agent->setEnabled(alive);
  if (auto* behaviour = unit.getComponent<Unit>()) behaviour->setEnabled(alive);
  if (auto* collider = unit.getComponent<platform::Collider>()) collider->setEnabled(alive);
  if (alive) {
    if (auto* source = unit.getComponent<platform::AudioSource>()) source->play();
  }
  if (auto* archer = unit.getComponent<Archer>()) archer->setEnabled(alive);
  if (platform::Transform* health = unit.transform().find("Health"))
    health->gameObject().setActive(alive);
  // Particle systems sit on child objects; hidden ones must be found again when waking.
  for (auto* particles : unit.getComponentsInChildren<platform::ParticleSystem>(true)) {
    if (&particles->gameObject() != &unit) particles->gameObject().setActive(alive);
  }
  for (auto* animator : unit.getComponentsInChildren<platform::Animator>(true))
    animator->setBool(kStart, alive);
}

}  // namespace

void UnitActivation::disableUnit(platform::GameObject& unit) {
  switchUnit(unit, false);
}

void UnitActivation::enableUnit(platform::GameObject& unit) {
  switchUnit(unit, true);
}

}  // namespace game

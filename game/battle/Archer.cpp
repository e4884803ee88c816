#include "game/battle/Archer.h"

#include <cmath>

#include "game/battle/Arrow.h"
#include "game/battle/Unit.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Scheduler.h"

namespace game {

using platform::Vec3;

Vec3 Archer::launchForce(float distance, float heightDifference) {
  return {0.0f, distance * 12.0f + heightDifference * 45.0f, distance * 55.0f};
}

void Archer::start() {
  animator.reset(getComponent<platform::Animator>());
}

void Archer::update() {
  platform::Animator* anim = animator.get();
  if (!anim) return;
  const float normalized = anim->normalizedTime();
  const float t = normalized - std::floor(normalized);
  if (anim->getBool(attacking_) && t >= 0.95f && !shooting) platform::startSequence(*this, shot());
  const int show = t > 0.25f && t < 0.95f ? 1 : 0;
  if (show != handShown_) {
    if (platform::GameObject* hand = animationArrow.get()) {
      hand->setActive(show == 1);
      handShown_ = show;
    }
  }
}

platform::Sequence Archer::shot() {
  shooting = true;
  platform::GameObject* original = arrow.get();
  platform::Transform* spawner = arrowSpawner.get();
  if (original && spawner) {
    platform::GameObject& made =
        scene().instantiate(*original, spawner->position(), spawner->rotation());
    newArrow.reset(&made);
    if (Arrow* a = made.getComponent<Arrow>()) {
      a->arrowOwner.reset(&gameObject());
      if (const Unit* unit = getComponent<Unit>()) a->criticalHitDamage = unit->damage;
    }
  }
  addArrowForce = true;
  co_await platform::wait(0.5f);
  shooting = false;
}

void Archer::lateUpdate() {
  if (!addArrowForce) return;
  const Unit* unit = getComponent<Unit>();
  platform::Transform* target = unit ? unit->currentTarget.get() : nullptr;
  platform::GameObject* flying = newArrow.get();
  if (!target || !flying || !arrowSpawner) return;  // stays set for a later frame
  const Vec3 from = transform().position();
  const Vec3 to = target->position();
  const float d = glm::distance(from, to);
  shootingForce = d;
  const Vec3 worldForce = transform().rotation() * launchForce(d, to.y - from.y);
  if (auto* body = flying->getComponent<platform::Rigidbody>()) body->addForce(worldForce);
  addArrowForce = false;
}

}  // namespace game

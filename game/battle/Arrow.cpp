#include "game/battle/Arrow.h"

#include "game/battle/Unit.h"
#include "platform/core/Collision.h"
#include "platform/core/Scene.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void Arrow::start() {
  if (platform::GameObject* owner = arrowOwner.get()) {
    archerTag = owner->tag();
    if (const Unit* archer = owner->getComponent<Unit>()) ownerSlot_ = archer->statsSlot();
  }
  scene().destroy(&gameObject(), kLifetime);
}

void Arrow::stick(platform::GameObject& into) {
  if (auto* body = getComponent<platform::Rigidbody>()) {
    body->setVelocity(platform::Vec3(0.0f));
    body->setKinematic(true);
  }
  transform().setParent(&into.transform(), true);
}

void Arrow::onTriggerEnter(const platform::Collision& collision) {
  platform::GameObject* other = collision.other;
  if (!other) return;
  const std::string& tag = other->tag();
  if ((tag == "Enemy" || tag == "Knight") && tag != archerTag) {
    stick(*other);
    if (Unit* unit = other->getComponent<Unit>())
      unit->takeHit(0.5f * criticalHitDamage, ownerSlot_);
    if (auto* hit = gameObject().getComponentInChildren<platform::ParticleSystem>()) hit->play();
  } else if (tag == "Battle ground") {
    stick(*other);
  }
}

}  // namespace game

#include "game/battle/Effects.h"

#include "platform/core/Collision.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

using platform::Vec3;

void BloodSplash::onCollisionEnter(const platform::Collision& collision) {
  if (!collision.other || collision.contacts.empty()) return;
  const std::string& tag = collision.other->tag();
  if (tag != "Enemy" && tag != "Knight") return;
  platform::GameObject* effectTemplate = bloodSplash.get();
  if (!effectTemplate) return;
  const platform::ContactPoint& contact = collision.contacts.front();
  const Vec3 r{platform::Random::range(-10.0f, 10.0f), platform::Random::range(-10.0f, 10.0f),
               platform::Random::range(-10.0f, 10.0f)};
  platform::GameObject& effect = scene().instantiate(*effectTemplate, contact.point,
                                                     platform::fromToRotation(r, contact.normal));
  effect.transform().localScale = Vec3(1.0f);
  // A delayed destroy rather than a sequence of this behaviour: the splash must go even when the
  // part that made it dies first.
  scene().destroy(&effect, 0.5f);
}

void DeleteParticles::start() {
  scene().destroy(&gameObject(), lifetime);
}

void LootAtCamera::fixedUpdate() {
  if (const platform::Camera* camera = platform::Camera::main(scene()))
    transform().lookAt(2.0f * transform().position() - camera->transform().position());
}

}  // namespace game

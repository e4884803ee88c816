#include "game/battle/Unit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/battle/Archer.h"
#include "game/battle/BattleLayers.h"
#include "game/battle/BattleStats.h"
#include "game/battle/OpponentIndex.h"
#include "game/battle/WalkArea.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/Slider.h"

namespace game {

using platform::GameObject;
using platform::Transform;
using platform::Vec3;

namespace {

template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The main camera, looked up once per frame for every unit's health bar rather than by each of
// them every step; a camera disabled, untagged or destroyed meanwhile is looked up again.
const platform::Camera* mainCamera(const platform::Scene& scene) {
  static const platform::Scene* cachedScene = nullptr;
  static uint64_t cachedFrame = 0;
  static platform::Ref<platform::Camera> cached;
  if (cachedScene == &scene && cachedFrame == platform::Time::frameCount) {
    const platform::Camera* camera = cached.get();
    if (camera && camera->isActiveAndEnabled() && camera->gameObject().tag() == "MainCamera")
      return camera;
  }
  cached.reset(platform::Camera::main(scene));
  cachedScene = &scene;
  cachedFrame = platform::Time::frameCount;
  return cached.get();
}

// The point the health bar and labels face: along the line from the camera through the object.
bool billboardTarget(const platform::Scene& scene, const Vec3& position, Vec3& out) {
  const platform::Camera* camera = mainCamera(scene);
  if (!camera) return false;
  out = 2.0f * position - camera->transform().position();
  return true;
}
}  // namespace

// Every scene with units fights with the battle's layers, whether it was built in code or loaded
// from a file.
void Unit::awake() {
  configureBattleLayers(scene());
}

void Unit::start() {
  source.reset(getComponent<platform::AudioSource>());
  maxAlliesPerEnemy = 1;
  agent.reset(getComponent<platform::NavMeshAgent>());
  animator.reset(getComponent<platform::Animator>());
  if (Transform* h = transform().find("Health")) {
    health.reset(&h->gameObject());
    // The bar's slider sits on a "Healthbar" below, or on the health object itself.
    Transform* bar = h->find("Healthbar");
    healthbar.reset(&(bar ? bar : h)->gameObject());
    h->gameObject().setActive(false);
  }
  if (healthbar) slider_.reset(healthbar->getComponent<platform::ui::Slider>());
  if (platform::ui::Slider* slider = slider_.get()) slider->maxValue = lives;
  startLives = lives;
  if (agent) defaultStoppingDistance = agent->stoppingDistance;
  if (Transform* dust = transform().find("dust"))
    dustEffect.reset(dust->gameObject().getComponent<platform::ParticleSystem>());
  area.reset(scene().findObjectOfType<WalkArea>());
  stats_ = &scene().system<BattleStats>();
  statsSlot_ = stats_->enlist(gameObject().name, gameObject().tag());
  platform::invokeRepeating(*this, 0.1f, 1.0f, [this] { CountRemeningEnemys(); });
  platform::invokeRepeating(*this, 0.1f, 0.2f, [this] { CurrentTargetInvoice(); });
  platform::invokeRepeating(*this, 1.5f, 0.35f, [this] { changeMaterialDamage(); });
}

Unit* Unit::targetUnit() {
  if (currentTarget.objectId() != targetId_) {
    targetId_ = currentTarget.objectId();
    Transform* target = currentTarget.get();
    targetUnit_.reset(target ? target->gameObject().getComponent<Unit>() : nullptr);
  }
  return targetUnit_.get();
}

void Unit::fixedUpdate() {
  // Each handle is resolved once per step: a resolve checks the component is still attached.
  platform::Animator* anim = animator.get();
  platform::AudioSource* audio = source.get();
  const Vec3 position = transform().position();
  // 1. Health bar, once the unit has been hurt.
  if (lives != startLives) {
    if (GameObject* bar = health.get()) {
      // Only the unit shows its bar: once shown it stays, without a look at the bar's object.
      if (!barShown_) {
        if (!bar->activeSelf()) bar->setActive(true);
        barShown_ = true;
      }
      Vec3 facing;
      if (billboardTarget(scene(), position, facing)) faceBar(*bar, position, facing);
      if (lives != shownLives_) {
        if (platform::ui::Slider* slider = slider_.get()) slider->setValue(lives);
        shownLives_ = lives;
      }
    }
  }
  // 2. Death.
  if (lives < 1.0f && !dead) {
    die();
    return;
  }
  const bool attacking = anim && isAttacking(*anim);
  // 3. Dust under the feet while not striking.
  if (dustStriking_ != static_cast<int>(attacking)) {
    if (platform::ParticleSystem* dust = dustEffect.get()) {
      if (!attacking && !dust->isPlaying())
        dust->play();
      else if (attacking && dust->isPlaying())
        dust->stop();
      dustStriking_ = dust->loop ? static_cast<int>(attacking) : -1;
    }
  }
  // 4. No target: wander.
  Transform* target = currentTarget.get();
  if (!target) {
    walkRandomly();
    return;
  }
  platform::NavMeshAgent* nav = agent.get();
  const Vec3 targetPosition = target->position();
  // 5. Chase.
  if (nav) {
    if (nav->stoppingDistance != defaultStoppingDistance)
      nav->stoppingDistance = defaultStoppingDistance;
    nav->isStopped = false;
    nav->setDestination(targetPosition);
  }
  const float reach = nav ? nav->stoppingDistance : defaultStoppingDistance;
  // 6. Strike.
  bool striking = attacking;
  if (glm::distance(targetPosition, position) <= reach) {
    transform().lookAt({targetPosition.x, position.y, targetPosition.z});
    if (anim) setAttacking(*anim, true);
    striking = anim != nullptr;
    if (audio && audio->clip != attackAudio) {
      audio->clip = attackAudio;
      audio->play();
    }
    if (Unit* opponent = targetUnit()) {
      opponent->takeHit(platform::Time::fixedDeltaTime * damage, statsSlot_);
      opponent->aplingDamage = true;
    }
  }
  // 7. Break off when the target got out of reach (the unit turned, it did not move).
  if (striking && glm::distance(targetPosition, position) > reach) stopAttacking(anim, audio);
}

void Unit::faceBar(GameObject& bar, const Vec3& position, const Vec3& facing) {
  // The bar's turn follows from the unit's pose and the point it faces alone (the bar sits at a
  // fixed offset on the unit): while all three hold still, so does the bar.
  const platform::Quat rotation = transform().rotation();
  if (barFaced_ && sameBits(position, barPosition_) && sameBits(rotation, barRotation_) &&
      sameBits(facing, barFacing_))
    return;
  bar.transform().lookAt(facing);
  barFaced_ = true;
  barPosition_ = position;
  barRotation_ = rotation;
  barFacing_ = facing;
}

bool Unit::isAttacking(const platform::Animator& anim) {
  if (attackingSet_ < 0) attackingSet_ = anim.getBool(attacking_) ? 1 : 0;
  return attackingSet_ == 1;
}

void Unit::setAttacking(platform::Animator& anim, bool attacking) {
  if (attackingSet_ == static_cast<int>(attacking)) return;
  anim.setBool(attacking_, attacking);
  attackingSet_ = attacking ? 1 : 0;
}

void Unit::stopAttacking(platform::Animator* anim, platform::AudioSource* audio) {
  if (anim) setAttacking(*anim, false);
  if (audio && audio->clip != runAudio) {
    audio->clip = runAudio;
    audio->play();
  }
}

Transform* Unit::findCurrentTarget() {
  GameObject* nearest = scene().system<OpponentIndex>().nearest(attackTag, transform().position());
  return nearest ? &nearest->transform() : nullptr;
}

void Unit::walkRandomly() {
  const WalkArea* walkArea = area.get();
  if (!walkArea) return;
  platform::NavMeshAgent* nav = agent.get();
  if (nav && nav->stoppingDistance > 2.0f) nav->stoppingDistance = 2.0f;
  if (platform::approxEqual(randomTarget, Vec3(0.0f)) ||
      glm::distance(transform().position(), randomTarget) < 3.0f) {
    randomTarget = getRandomPosition(*walkArea);
  }
  if (!platform::approxEqual(randomTarget, Vec3(0.0f))) {
    platform::Animator* anim = animator.get();
    if (anim && isAttacking(*anim)) stopAttacking(anim, source.get());
    if (nav) {
      nav->isStopped = false;
      nav->setDestination(randomTarget);
    }
  }
}

Vec3 Unit::getRandomPosition(const WalkArea& walkArea) {
  const float rx = platform::Random::range(-walkArea.area.x * 0.5f, walkArea.area.x * 0.5f);
  const float rz = platform::Random::range(-walkArea.area.z * 0.5f, walkArea.area.z * 0.5f);
  const Vec3 origin{walkArea.center.x + rx, walkArea.center.y + walkArea.area.y * 0.5f,
                    walkArea.center.z + rz};
  const auto hit =
      platform::Physics::raycast(scene(), origin, {0.0f, -1.0f, 0.0f}, walkArea.area.y);
  return hit ? hit->point : Vec3(0.0f);
}

bool Unit::canAttack(Transform* target) {
  int count = 0;
  for (GameObject* ally : scene().findWithTag(gameObject().tag())) {
    const Unit* unit = ally->getComponent<Unit>();
    if (unit && unit->currentTarget.get() == target && !ally->getComponent<Archer>()) ++count;
  }
  return count < maxAlliesPerEnemy;
}

void Unit::takeHit(float amount, int attackerSlot) {
  // The statistics count the health actually lost, not the overkill.
  if (stats_) stats_->hit(attackerSlot, statsSlot_, std::min(amount, std::max(lives, 0.0f)));
  lives -= amount;
}

void Unit::die() {
  if (stats_) stats_->died(statsSlot_);
  platform::startSequence(*this, dying());
}

platform::Sequence Unit::dying() {
  dead = true;
  if (GameObject* body = ragdoll.get())
    scene().instantiate(*body, transform().position(), transform().rotation());
  co_await platform::endOfFrame();
  scene().destroy(&gameObject());
  addToStoredInt(platform::PrefsStore::instance(), StoreKeys::killedBy(attackTag), 1);
}

platform::ModelOutline* Unit::outline() {
  if (!outlineFound_) {
    outline_.reset(gameObject().getComponentInChildren<platform::ModelOutline>(true));
    outlineFound_ = true;
  }
  return outline_.get();
}

void Unit::changeMaterialDamage() {
  if (platform::ModelOutline* model = outline()) {
    model->color = 0;
    model->setEnabled(aplingDamage);
  }
  aplingDamage = false;
}

void Unit::ToggleChangeMaterial() {
  if (platform::ModelOutline* model = outline()) {
    model->color = 2;
    model->setEnabled(!model->enabled());
  }
}

void Unit::CountRemeningEnemys() {
  countEnemys = scene().countWithTag(attackTag);
}

void Unit::CurrentTargetInvoice() {
  if (!currentTarget && countEnemys >= 1) currentTarget.reset(findCurrentTarget());
}

}  // namespace game

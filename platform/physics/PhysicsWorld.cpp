#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>

#include "platform/physics/BulletShape.h"

namespace platform {
namespace {

constexpr uint32_t kLayerCount = 32;
// A resting contact hovers around distance 0 as the solver settles it; a pair that touched keeps
// touching while it stays this close (world units), so it begins once, not at every flicker.
constexpr float kStayTouchingDistance = 0.01f;
// Marks Bullet objects that are bullets (userIndex2), so sweeps skip each other.
constexpr int kBulletMark = 1;
// Marks passive Bullet objects (userIndex3), so the pair filter skips passive pairs.
constexpr int kPassiveMark = 1;

btVector3 toBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
glm::vec3 toGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
btQuaternion toBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
glm::quat toGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Key of an unordered pair of slots: smaller index in the high half.
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

bool containsSorted(const std::vector<uint64_t>& sorted, uint64_t key) {
  return std::binary_search(sorted.begin(), sorted.end(), key);
}

// Bullet's closest-hit ray test, filtered by our layers instead of the bodies' collision masks.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
  LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t layerMask)
      : ClosestRayResultCallback(from, to), layerMask(layerMask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (uint32_t(proxy->m_collisionFilterGroup) & layerMask) != 0;
  }
  uint32_t layerMask;
};

// Pairs pass when their layers meet (Bullet's own group and mask test) and not both are passive.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                               btBroadphaseProxy* proxy1) const override {
    if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
        (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) {
      return false;
    }
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    return !(a->getUserIndex3() == kPassiveMark && b->getUserIndex3() == kPassiveMark);
  }
};

// One body crossed by a bullet sweep.
struct SweepHit {
  const btCollisionObject* object;
  float fraction;
  btVector3 point;
  btVector3 normal;
};

// Collects every body along a bullet's path, not only the closest, so a pass-through of one body
// (an arrow crossing a unit of its own side) does not hide the next one.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const btCollisionObject* self, std::vector<SweepHit>& hits)
      : self(self), hits(hits) {
    const btBroadphaseProxy* proxy = self->getBroadphaseHandle();
    m_collisionFilterGroup = proxy->m_collisionFilterGroup;
    m_collisionFilterMask = proxy->m_collisionFilterMask;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self && other->getUserIndex2() != kBulletMark;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normalInWorldSpace) override {
    const btCollisionObject* other = result.m_hitCollisionObject;
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : other->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.length2() > SIMD_EPSILON) normal.normalize();
    // Concave shapes report one hit per triangle: keep the earliest per body.
    for (SweepHit& hit : hits) {
      if (hit.object == other) {
        if (result.m_hitFraction < hit.fraction) {
          hit = {other, result.m_hitFraction, result.m_hitPointLocal, normal};
        }
        return m_closestHitFraction;
      }
    }
    hits.push_back({other, result.m_hitFraction, result.m_hitPointLocal, normal});
    // Returning the unchanged closest fraction keeps Bullet looking along the whole path.
    return m_closestHitFraction;
  }
  const btCollisionObject* self;
  std::vector<SweepHit>& hits;
};

// Bullet fills its contact and algorithm pools when the world is made (4,096 each, 4.4 MB touched
// for every scene) and allocates past them when they run out. Units are not Bullet bodies, so a
// battle's pairs are arrows and corpses on the terrain: a few hundred cover it.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Slot {
    uint32_t generation = 1;             // never 0, so a live id is never null
    std::unique_ptr<BulletShape> shape;  // null while the slot is free
    std::unique_ptr<btRigidBody> body;   // null while the slot is free
    btVector3 offset{0, 0, 0};           // Bullet's body origin in our body space
    btVector3 inertia{0, 0, 0};          // local inertia for the dynamic mass
    btVector3 sweepFrom{0, 0, 0};        // bullet's shape centre when the step began
    float mass = 0.0f;                   // as defined; Bullet sees 0 while kinematic
    float drag = 0.0f;
    float bulletRadius = 0.0f;
    uint64_t userId = 0;
    uint32_t layer = 0;
    bool kinematic = false;
    bool bullet = false;
    bool enabled = false;
  };

  PairFilter pairFilter;  // first: outlives the pair cache that calls it
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;                 // reused last-in first-out
  std::array<uint32_t, kLayerCount> layerMasks{};  // bit b of entry a: layers a and b meet
  std::vector<uint64_t> touching;                  // sorted pair keys touching after last step
  std::vector<ContactBegin> begins;
  std::vector<BulletSweep> sweeps;
  std::vector<SweepHit> sweepHits;  // scratch for one sweep

  Impl() {
    layerMasks.fill(PhysicsWorld::kAllLayers);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Bodies moved by hand refresh their own bounds; sleeping ones need no update every step.
    world.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (Slot& slot : slots) {
      if (slot.body && slot.enabled) world.removeRigidBody(slot.body.get());
    }
  }

  Slot* resolve(BodyId id) {
    if (id.isNull() || id.index >= slots.size()) return nullptr;
    Slot& slot = slots[id.index];
    return slot.body && slot.generation == id.generation ? &slot : nullptr;
  }
  const Slot* resolve(BodyId id) const { return const_cast<Impl*>(this)->resolve(id); }

  BodyId idOf(uint32_t index) const { return BodyId{index, slots[index].generation}; }
  static uint32_t indexOf(const btCollisionObject* object) {
    return uint32_t(object->getUserIndex());
  }

  bool isDynamic(const Slot& slot) const { return !slot.kinematic && slot.mass > 0.0f; }

  void addToWorld(Slot& slot) {
    const int group = int(1u << slot.layer);
    world.addRigidBody(slot.body.get(), group, int(layerMasks[slot.layer]));
  }

  void removeFromWorld(Slot& slot, uint32_t index) {
    world.removeRigidBody(slot.body.get());
    // Forget the body's pairs, so touching again after re-enabling is a new contact.
    std::erase_if(touching, [index](uint64_t key) {
      return uint32_t(key >> 32) == index || uint32_t(key) == index;
    });
  }

  // Shape centre transform from our body transform.
  btTransform bulletTransform(const Slot& slot, glm::vec3 position, glm::quat rotation) const {
    const btQuaternion q = toBt(glm::normalize(rotation));
    return btTransform(q, toBt(position) + quatRotate(q, slot.offset));
  }

  void applyMotionType(Slot& slot) {
    btRigidBody& body = *slot.body;
    int flags = body.getCollisionFlags();
    if (slot.kinematic) {
      body.setMassProps(0.0f, btVector3(0, 0, 0));
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // A sleeping kinematic body ignores being moved; it must stay awake.
      body.forceActivationState(DISABLE_DEACTIVATION);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(slot.mass, slot.inertia);
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0.0f);
    }
    body.updateInertiaTensor();
    // Bullet's own swept-sphere CCD stops a colliding bullet at solid surfaces; triggers get
    // nothing from it, the sweep in step() covers them.
    const bool ccd = slot.bullet && isDynamic(slot) && body.hasContactResponse();
    body.setCcdMotionThreshold(ccd ? slot.bulletRadius : 0.0f);
    body.setCcdSweptSphereRadius(ccd ? slot.bulletRadius : 0.0f);
  }

  void emit(uint32_t a, uint32_t b, const btVector3& point, const btVector3& normal, bool swept,
            float fraction = 0.0f) {
    const btCollisionObject* objectA = slots[a].body.get();
    const btCollisionObject* objectB = slots[b].body.get();
    ContactBegin begin;
    begin.bodyA = idOf(a);
    begin.bodyB = idOf(b);
    begin.userA = slots[a].userId;
    begin.userB = slots[b].userId;
    begin.trigger = !objectA->hasContactResponse() || !objectB->hasContactResponse();
    begin.point = toGlm(point);
    begin.normal = toGlm(normal);
    begin.swept = swept;
    begin.fraction = fraction;
    begins.push_back(begin);
  }

  void sweepBullets(std::vector<uint64_t>& now) {
    sweeps.clear();
    for (uint32_t index = 0; index < slots.size(); ++index) {
      Slot& slot = slots[index];
      if (!slot.body || !slot.enabled || !slot.bullet || !isDynamic(slot)) continue;
      const btVector3 from = slot.sweepFrom;
      const btVector3 to = slot.body->getWorldTransform().getOrigin();
      sweeps.push_back({idOf(index), toGlm(from), toGlm(to), slot.bulletRadius, slot.layer});
      if ((to - from).length2() < SIMD_EPSILON) continue;
      sweepHits.clear();
      btSphereShape probe(slot.bulletRadius);
      SweepCallback callback(slot.body.get(), sweepHits);
      world.convexSweepTest(&probe, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), callback);
      std::sort(sweepHits.begin(), sweepHits.end(), [](const SweepHit& x, const SweepHit& y) {
        return x.fraction != y.fraction ? x.fraction < y.fraction
                                        : indexOf(x.object) < indexOf(y.object);
      });
      for (const SweepHit& hit : sweepHits) {
        const uint32_t other = indexOf(hit.object);
        const uint64_t key = pairKey(index, other);
        now.push_back(key);
        if (!containsSorted(touching, key))
          emit(index, other, hit.point, hit.normal, true, hit.fraction);
      }
    }
  }

  void readManifolds(std::vector<uint64_t>& now, size_t sweptPairs) {
    std::sort(now.begin(), now.begin() + long(sweptPairs));
    const int count = dispatcher.getNumManifolds();
    for (int m = 0; m < count; ++m) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
      const btManifoldPoint* first = nullptr;
      float closest = std::numeric_limits<float>::infinity();
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        if (!first && point.getDistance() <= 0.0f) first = &point;
        closest = std::min(closest, point.getDistance());
      }
      if (closest > kStayTouchingDistance) continue;
      const uint32_t a = indexOf(manifold->getBody0());
      const uint32_t b = indexOf(manifold->getBody1());
      const uint64_t key = pairKey(a, b);
      // A pair the sweep already found this step is not reported twice.
      if (std::binary_search(now.begin(), now.begin() + long(sweptPairs), key)) continue;
      if (containsSorted(touching, key)) {
        now.push_back(key);
      } else if (first) {
        now.push_back(key);
        emit(a, b, first->getPositionWorldOnB(), first->m_normalWorldOnB, false);
      }
    }
  }

  void collectContacts() {
    begins.clear();
    std::vector<uint64_t> now;
    now.reserve(touching.size() + 16);
    sweepBullets(now);
    readManifolds(now, now.size());
    // Two manifolds of one pair would report it twice; keep the first.
    if (begins.size() > 1) {
      std::vector<uint64_t> seen;
      seen.reserve(begins.size());
      std::erase_if(begins, [&seen](const ContactBegin& begin) {
        const uint64_t key = pairKey(begin.bodyA.index, begin.bodyB.index);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return true;
        seen.push_back(key);
        return false;
      });
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching = std::move(now);
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(glm::vec3 gravity) {
  impl_->world.setGravity(toBt(gravity));
}
glm::vec3 PhysicsWorld::gravity() const {
  return toGlm(impl_->world.getGravity());
}

void PhysicsWorld::setLayersCollide(uint32_t a, uint32_t b, bool collide) {
  if (a >= kLayerCount || b >= kLayerCount) {
    spdlog::error("PhysicsWorld::setLayersCollide: layers {} and {} must be below {}", a, b,
                  kLayerCount);
    return;
  }
  if (layersCollide(a, b) == collide) return;  // nothing to refresh
  auto set = [&](uint32_t row, uint32_t column) {
    if (collide) {
      impl_->layerMasks[row] |= 1u << column;
    } else {
      impl_->layerMasks[row] &= ~(1u << column);
    }
  };
  set(a, b);
  set(b, a);
  // Re-adding refreshes the broadphase masks and drops pairs that may no longer meet; pairs that
  // still meet and touch go on touching.
  for (Impl::Slot& slot : impl_->slots) {
    if (!slot.body || !slot.enabled || (slot.layer != a && slot.layer != b)) continue;
    impl_->world.removeRigidBody(slot.body.get());
    impl_->addToWorld(slot);
  }
}

bool PhysicsWorld::layersCollide(uint32_t a, uint32_t b) const {
  if (a >= kLayerCount || b >= kLayerCount) return false;
  return (impl_->layerMasks[a] >> b) & 1u;
}

BodyId PhysicsWorld::createBody(const BodyDef& def) {
  std::string error;
  if (!finite(def.position) || !finite(def.rotation) || !finite(def.center)) {
    error = "position, rotation and center must be finite";
  } else if (glm::length(def.rotation) < 1e-6f) {
    error = "rotation must be a unit quaternion";
  } else if (!std::isfinite(def.mass) || def.mass < 0.0f) {
    error = "mass must be finite and not negative";
  } else if (!std::isfinite(def.linearDrag) || def.linearDrag < 0.0f) {
    error = "linear drag must be finite and not negative";
  } else if (def.bullet && !(std::isfinite(def.bulletRadius) && def.bulletRadius > 0.0f)) {
    error = "bullet radius must be positive and finite";
  } else if (def.layer >= kLayerCount) {
    error = "layer must be below 32";
  }
  std::unique_ptr<BulletShape> shape;
  if (error.empty()) shape = makeBulletShape(def.shape, error);
  if (shape && shape->concave && def.mass > 0.0f && !def.kinematic) {
    error = "height fields and meshes cannot be dynamic: use mass 0 or kinematic";
  }
  if (!error.empty()) {
    spdlog::error("PhysicsWorld::createBody (userId {}): {}", def.userId, error);
    return BodyId{};
  }

  uint32_t index;
  if (!impl_->freeSlots.empty()) {
    index = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    index = uint32_t(impl_->slots.size());
    impl_->slots.emplace_back();
  }
  Impl::Slot& slot = impl_->slots[index];
  slot.offset = toBt(def.center) + shape->origin;
  slot.mass = shape->concave ? 0.0f : def.mass;
  slot.inertia = btVector3(0, 0, 0);
  if (slot.mass > 0.0f) shape->shape->calculateLocalInertia(slot.mass, slot.inertia);
  slot.drag = def.linearDrag;
  slot.bulletRadius = def.bulletRadius;
  slot.userId = def.userId;
  slot.layer = def.layer;
  slot.kinematic = def.kinematic;
  slot.bullet = def.bullet;
  slot.enabled = def.enabled;

  btRigidBody::btRigidBodyConstructionInfo info(slot.kinematic ? 0.0f : slot.mass, nullptr,
                                                shape->shape.get(), slot.inertia);
  info.m_startWorldTransform = impl_->bulletTransform(slot, def.position, def.rotation);
  slot.shape = std::move(shape);
  slot.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *slot.body;
  body.setUserIndex(int(index));
  body.setUserIndex2(def.bullet ? kBulletMark : 0);
  body.setUserIndex3(def.passive ? kPassiveMark : 0);
  if (def.trigger) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  if (!def.useGravity) {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  // Flags first: the world picks the body's lists and activation when it is added.
  impl_->applyMotionType(slot);
  if (slot.enabled) impl_->addToWorld(slot);
  return impl_->idOf(index);
}

bool PhysicsWorld::destroyBody(BodyId id) {
  Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return false;
  if (slot->enabled) impl_->removeFromWorld(*slot, id.index);
  slot->body.reset();
  slot->shape.reset();
  slot->generation = slot->generation == UINT32_MAX ? 1 : slot->generation + 1;
  impl_->freeSlots.push_back(id.index);
  return true;
}

bool PhysicsWorld::isValid(BodyId id) const {
  return impl_->resolve(id) != nullptr;
}

std::optional<uint64_t> PhysicsWorld::userId(BodyId id) const {
  const Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return std::nullopt;
  return slot->userId;
}

bool PhysicsWorld::setTransform(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return false;
  if (!finite(position) || !finite(rotation) || glm::length(rotation) < 1e-6f) {
    spdlog::error("PhysicsWorld::setTransform (userId {}): non-finite or zero transform",
                  slot->userId);
    return false;
  }
  btRigidBody& body = *slot->body;
  const btTransform transform = impl_->bulletTransform(*slot, position, rotation);
  body.setWorldTransform(transform);
  // Kinematic bodies keep the old interpolation transform: the step turns the move into velocity.
  if (!slot->kinematic) body.setInterpolationWorldTransform(transform);
  if (impl_->isDynamic(*slot)) body.activate(true);
  if (slot->enabled) impl_->world.updateSingleAabb(&body);
  return true;
}

std::optional<BodyPose> PhysicsWorld::getTransform(BodyId id) const {
  const Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return std::nullopt;
  const btTransform& transform = slot->body->getWorldTransform();
  const btQuaternion rotation = transform.getRotation();
  return BodyPose{toGlm(transform.getOrigin() - quatRotate(rotation, slot->offset)),
                  toGlm(rotation)};
}

bool PhysicsWorld::setVelocity(BodyId id, glm::vec3 velocity) {
  Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return false;
  if (impl_->isDynamic(*slot) && finite(velocity)) {
    slot->body->setLinearVelocity(toBt(velocity));
    slot->body->activate(true);
  }
  return true;
}

std::optional<glm::vec3> PhysicsWorld::getVelocity(BodyId id) const {
  const Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return std::nullopt;
  return toGlm(slot->body->getLinearVelocity());
}

bool PhysicsWorld::addForce(BodyId id, glm::vec3 force) {
  Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return false;
  if (impl_->isDynamic(*slot) && finite(force)) {
    // Bullet integrates v += F / m × step and clears forces after each step: one-step force mode.
    slot->body->applyCentralForce(toBt(force));
    slot->body->activate(true);
  }
  return true;
}

bool PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return false;
  if (slot->kinematic == kinematic) return true;
  if (!kinematic && slot->shape->concave && slot->mass > 0.0f) return false;
  // The world sorts bodies into static, kinematic and dynamic lists when they are added.
  if (slot->enabled) impl_->world.removeRigidBody(slot->body.get());
  slot->kinematic = kinematic;
  impl_->applyMotionType(*slot);
  // Start the next move from here, so a body stopped in flight does not inherit a jump.
  slot->body->setInterpolationWorldTransform(slot->body->getWorldTransform());
  if (slot->enabled) impl_->addToWorld(*slot);
  return true;
}

bool PhysicsWorld::setEnabled(BodyId id, bool enabled) {
  Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return false;
  if (slot->enabled == enabled) return true;
  slot->enabled = enabled;
  if (enabled) {
    slot->body->setInterpolationWorldTransform(slot->body->getWorldTransform());
    impl_->addToWorld(*slot);
    if (impl_->isDynamic(*slot)) slot->body->activate(true);
  } else {
    impl_->removeFromWorld(*slot, id.index);
  }
  return true;
}

std::optional<bool> PhysicsWorld::isEnabled(BodyId id) const {
  const Impl::Slot* slot = impl_->resolve(id);
  if (!slot) return std::nullopt;
  return slot->enabled;
}

void PhysicsWorld::step(float seconds) {
  if (!(std::isfinite(seconds) && seconds > 0.0f)) {
    spdlog::error("PhysicsWorld::step: step length {} s must be positive and finite", seconds);
    return;
  }
  for (Impl::Slot& slot : impl_->slots) {
    if (!slot.body || !slot.enabled || !impl_->isDynamic(slot)) continue;
    if (slot.bullet) slot.sweepFrom = slot.body->getWorldTransform().getOrigin();
    if (slot.drag > 0.0f) {
      slot.body->setLinearVelocity(slot.body->getLinearVelocity() / (1.0f + slot.drag * seconds));
    }
  }
  // maxSubSteps 0: exactly one Bullet step of `seconds`, no interpolation.
  impl_->world.stepSimulation(seconds, 0);
  impl_->collectContacts();
}

const std::vector<ContactBegin>& PhysicsWorld::contactBegins() const {
  return impl_->begins;
}

const std::vector<BulletSweep>& PhysicsWorld::sweeps() const {
  return impl_->sweeps;
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, uint32_t layerMask) const {
  if (!finite(origin) || !finite(direction) || glm::length(direction) < 1e-12f ||
      std::isnan(maxDistance) || maxDistance <= 0.0f) {
    return std::nullopt;
  }
  const glm::vec3 unit = glm::normalize(direction);
  float length = maxDistance;
  if (std::isinf(maxDistance)) {
    // "Unlimited" ends where the farthest body ends: a huge length would cost the hit precision.
    btVector3 low, high;
    impl_->broadphase.getBroadphaseAabb(low, high);
    const btVector3 o = toBt(origin);
    btVector3 far = (o - low).absolute();
    far.setMax((o - high).absolute());
    length = far.length() + 1.0f;
  }
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + unit * length);
  LayerRayCallback callback(from, to, layerMask);
  // Bullet's default ray test against convex shapes is off by millimetres on long rays.
  callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  impl_->world.rayTest(from, to, callback);
  if (!callback.hasHit()) return std::nullopt;
  RayHit hit;
  hit.point = toGlm(callback.m_hitPointWorld);
  btVector3 normal = callback.m_hitNormalWorld;
  if (normal.length2() > SIMD_EPSILON) normal.normalize();
  hit.normal = toGlm(normal);
  hit.distance = callback.m_closestHitFraction * length;
  const uint32_t index = Impl::indexOf(callback.m_collisionObject);
  hit.userId = impl_->slots[index].userId;
  hit.body = impl_->idOf(index);
  return hit;
}

}  // namespace platform

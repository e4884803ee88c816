/*
 * Links each collider in the world to an Entry in a dense array, whose index the collider keeps in
 * entry_; the entry holds either a Bullet body or a grid body and caches the pose last synced. add
 * and remove create and drop entries, and rebuild, refreshObject and setKinematic work through
 * them. A body's user id is its collider's address, so contacts and ray hits lead back from body
 * to collider, and the entry confirms that the body is still the collider's. fixedStep gathers the
 * step's contacts into its own list before the first callback, since callbacks may change entries
 * and bodies.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/core/Collision.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BodyDef.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr int kLayerCount = 32;
// Stands in for the rotation of bodies whose collider does not follow it; with the same constant
// in the entry, sync does not take a turn of the transform for a move.
const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Scales that differ by float noise (a re-parent with worldPositionStays) keep their body: a
// rebuild would end the body's contacts and begin them again.
bool sameScale(const Vec3& a, const Vec3& b) {
  // The tolerance is relative to the larger magnitude on each axis: at scale 2 a difference of up
  // to 0.00002 still counts as equal. The <= lets an axis that is 0 on both sides match.
  const Vec3 d = glm::abs(a - b);
  const Vec3 m = glm::max(glm::abs(a), glm::abs(b));
  return d.x <= 1e-5f * m.x && d.y <= 1e-5f * m.y && d.z <= 1e-5f * m.z;
}

// The result goes into def.layer, which wantsGrid uses as a shift count; shifting a 32-bit mask by
// 32 or more is undefined, hence the fallback to 0.
uint32_t layerOf(const GameObject& object) {
  if (object.layer >= 0 && object.layer < kLayerCount) return uint32_t(object.layer);
  spdlog::warn("\"{}\": layer {} is outside 0..31; its collider uses layer 0", object.name,
               object.layer);
  return 0;
}

uint64_t userIdOf(const Collider& collider) {
  return uint64_t(reinterpret_cast<uintptr_t>(&collider));
}

uint64_t packed(BodyId id) {
  // Index 2 with generation 5 gives 0x0000000200000005, so a reused index with a new generation
  // makes a different key.
  return (uint64_t(id.index) << 32) | id.generation;
}

// The grid's view of a capsule or sphere body; false for other shapes.
bool gridShape(const BodyDef& def, GridBodyDef& grid) {
  if (const auto* capsule = std::get_if<CapsuleShape>(&def.shape)) {
    grid.radius = capsule->radius;
    // Half the straight part between the caps: height 2 and radius 0.5 leave 0.5 on each side of
    // the centre. A capsule no taller than its diameter is clamped to 0 and becomes a sphere.
    grid.halfLength = std::max(0.0f, capsule->height * 0.5f - capsule->radius);
  } else if (const auto* sphere = std::get_if<SphereShape>(&def.shape)) {
    grid.radius = sphere->radius;
    grid.halfLength = 0.0f;
  } else {
    return false;
  }
  grid.center = def.center;
  return true;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Scene& scene) : scene_(scene) {}

// Every collider has left by now: the scene frees its objects before its systems.
PhysicsSystem::~PhysicsSystem() = default;

Rigidbody* PhysicsSystem::rigidbodyOf(const GameObject& object) {
  // The first enabled Rigidbody wins and further ones are ignored. One marked leaving_ is passed
  // over even while it still counts as enabled.
  for (Rigidbody* rigidbody : object.getComponents<Rigidbody>()) {
    if (!rigidbody->leaving_ && rigidbody->isActiveAndEnabled()) return rigidbody;
  }
  return nullptr;
}

PhysicsSystem::Entry* PhysicsSystem::entryOf(const Collider& collider) {
  if (collider.entry_ < 0) return nullptr;
  // The pointer is short-lived: add may reallocate entries_ and remove moves the last entry into
  // the gap, so look the entry up again after either.
  return &entries_[size_t(collider.entry_)];
}

const PhysicsSystem::Entry* PhysicsSystem::entryOf(const Collider& collider) const {
  return const_cast<PhysicsSystem*>(this)->entryOf(collider);
}

Collider* PhysicsSystem::colliderOf(BodyId body) const {
  return colliderOfUser(world_.userId(body), body, /*grid=*/false);
}

Collider* PhysicsSystem::colliderOfUser(std::optional<uint64_t> user, BodyId body,
                                        bool grid) const {
  if (!user) return nullptr;
  // The id is turned back into the address userIdOf stored; the collider's own entry then decides
  // whether this body is still its current one.
  auto* collider = reinterpret_cast<Collider*>(uintptr_t(*user));
  // The body is live, so its collider is: a collider leaves the world before it is freed.
  return current(*collider, body, grid) ? collider : nullptr;
}

BodyId PhysicsSystem::bodyOf(const Collider& collider) const {
  const Entry* entry = entryOf(collider);
  return entry ? entry->body : BodyId{};
}

bool PhysicsSystem::inCrowdGrid(const Collider& collider) const {
  const Entry* entry = entryOf(collider);
  return entry && !entry->grid.isNull();
}

Collider* PhysicsSystem::colliderOfGrid(BodyId body) const {
  return colliderOfUser(grid_.userId(body), body, /*grid=*/true);
}

bool PhysicsSystem::current(const Collider& collider, BodyId body, bool grid) const {
  const Entry* entry = entryOf(collider);
  // Bullet and the grid hand out their ids separately, so equal ids can name different bodies; the
  // flag picks which of the entry's two ids to compare.
  return entry && (grid ? entry->grid : entry->body) == body;
}

bool PhysicsSystem::wantsGrid(const BodyDef& def, const Rigidbody* rigidbody) const {
  if (((crowdLayers_ >> def.layer) & 1u) == 0) return false;
  if (rigidbody && !rigidbody->isKinematic_) return false;  // physics moves it: Bullet's
  // Filled and thrown away: only gridShape's verdict on the shape matters here.
  GridBodyDef grid;
  return gridShape(def, grid);
}

void PhysicsSystem::setCrowdLayer(int layer, bool crowd) {
  if (layer < 0 || layer >= kLayerCount) {
    spdlog::error("PhysicsSystem::setCrowdLayer: layer {} must be in 0..31", layer);
    return;
  }
  const uint32_t bit = 1u << uint32_t(layer);
  if (((crowdLayers_ & bit) != 0) == crowd) return;
  // The mask must change before the rebuilds below, because add reads it through wantsGrid to
  // choose between grid and Bullet.
  crowdLayers_ = crowd ? (crowdLayers_ | bit) : (crowdLayers_ & ~bit);
  // Collected first, because rebuild removes and appends entries and would disturb a loop over
  // entries_.
  std::vector<Collider*> moving;
  for (const Entry& entry : entries_) {
    if (entry.layer == layer) moving.push_back(entry.collider);
  }
  for (Collider* collider : moving)
    rebuild(*collider);
}

bool PhysicsSystem::isCrowdLayer(int layer) const {
  return layer >= 0 && layer < kLayerCount && ((crowdLayers_ >> uint32_t(layer)) & 1u) != 0;
}

// A collider that already has an entry returns at once, so refreshObject can call this for all
// colliders of an object without sorting out which ones it removed.
void PhysicsSystem::add(Collider& collider) {
  if (collider.entry_ >= 0 || !collider.wanted_ || !collider.isActiveAndEnabled()) return;
  GameObject& object = collider.gameObject();
  if (object.destroyRequested()) return;
  Rigidbody* rigidbody = rigidbodyOf(object);
  // driven_ names the one collider a rigid body moves. The first collider added claims it, and
  // others on the object are turned away until remove clears it.
  if (rigidbody && rigidbody->driven_ && rigidbody->driven_ != &collider) {
    spdlog::warn("\"{}\": a Rigidbody moves one collider; this {} stays out of the physics world",
                 object.name, collider.typeName());
    return;
  }
  Transform& transform = object.transform();
  const Vec3 scale = transform.lossyScale();
  BodyDef def;
  // When describe declines, no entry is made and a later add can try again.
  if (!collider.describe(def, scale)) return;
  const bool followsRotation = collider.followsRotation();
  def.position = transform.position();
  def.rotation = followsRotation ? transform.rotation() : kIdentity;
  def.trigger = collider.isTrigger();
  def.layer = layerOf(object);
  def.userId = userIdOf(collider);
  if (rigidbody) {
    def.mass = rigidbody->mass_;
    def.kinematic = rigidbody->isKinematic_;
    def.useGravity = rigidbody->useGravity_;
    def.linearDrag = rigidbody->drag_;
    def.bullet = rigidbody->continuous_;
    def.bulletRadius = rigidbody->sweepRadius_;
  } else {
    // Without a Rigidbody the body follows its transform: kinematic, or static for a static shape.
    // passive marks the missing Rigidbody, by which pairs of two such bodies are left without
    // contacts.
    def.kinematic = !collider.isStaticShape();
    def.passive = true;
  }
  if (!collider.isStaticShape() && wantsGrid(def, rigidbody)) {
    GridBodyDef grid;
    // wantsGrid has just accepted this same def, so the call succeeds and its result needs no
    // check.
    gridShape(def, grid);
    grid.layer = def.layer;
    grid.userId = def.userId;
    grid.passive = def.passive;
    grid.trigger = def.trigger;
    const BodyId id = grid_.add(grid, def.position, def.rotation);
    // The size before push_back is the new entry's index; entryOf depends on the two matching.
    collider.entry_ = int32_t(entries_.size());
    // Values follow the field order of Entry. The last one, dynamic, is false: a grid body takes
    // its pose from the transform and is skipped by the write-back in fixedStep.
    entries_.push_back({&collider, &object, &transform, rigidbody, BodyId{}, id, def.center,
                        def.position, def.rotation, scale, object.layer, followsRotation, false});
    if (rigidbody) rigidbody->driven_ = &collider;
    return;
  }
  const BodyId body = world_.createBody(def);
  // Neither entry_ nor driven_ has been set yet, so a failure leaves the rigid body free for
  // another collider.
  if (body.isNull()) {
    spdlog::warn("\"{}\": its {} could not become a body (see the error above)", object.name,
                 collider.typeName());
    return;
  }
  collider.entry_ = int32_t(entries_.size());
  entries_.push_back({&collider, &object, &transform, rigidbody, body, BodyId{}, def.center,
                      def.position, def.rotation, scale, object.layer, followsRotation,
                      rigidbody && !rigidbody->isKinematic_});
  if (rigidbody) rigidbody->driven_ = &collider;
}

void PhysicsSystem::remove(Collider& collider) {
  if (collider.entry_ < 0) return;
  const size_t index = size_t(collider.entry_);
  Entry& entry = entries_[index];
  if (entry.grid.isNull()) {
    world_.destroyBody(entry.body);
  } else {
    grid_.remove(entry.grid);
  }
  // Must happen before the gap is filled below, because `entry` is a reference to the slot that
  // gets overwritten.
  if (entry.rigidbody && entry.rigidbody->driven_ == &collider) entry.rigidbody->driven_ = nullptr;
  collider.entry_ = -1;
  // The last entry fills the gap and its collider learns the new index: removing index 1 of 4
  // moves entry 3 to slot 1 and sets that collider's entry_ to 1. When the last entry itself goes,
  // nothing moves.
  if (index + 1 != entries_.size()) {
    entry = entries_.back();
    entry.collider->entry_ = int32_t(index);
  }
  entries_.pop_back();
}

void PhysicsSystem::refreshObject(GameObject& object, bool rebuildDriven) {
  Rigidbody* wanted = rigidbodyOf(object);
  const std::vector<Collider*> colliders = object.getComponents<Collider>();
  std::optional<Vec3> velocity;
  // All misfits are removed before anything is added, so that driven_ is free again when add looks
  // at it.
  for (Collider* collider : colliders) {
    const Entry* entry = entryOf(*collider);
    if (!entry) continue;
    // With no rigid body wanted, rebuildDriven changes nothing: a body that follows its transform
    // has no rigid body fields to take over.
    const bool fits = entry->rigidbody == wanted && !(rebuildDriven && wanted);
    if (fits) continue;
    // Read before remove destroys the body that holds it.
    if (entry->rigidbody && entry->dynamic) velocity = world_.getVelocity(entry->body);
    remove(*collider);
  }
  for (Collider* collider : colliders)
    add(*collider);
  // The velocity is dropped if no collider was taken on or the rigid body is now kinematic.
  // Otherwise bodyOf yields a Bullet id, since wantsGrid keeps non-kinematic rigid bodies out of
  // the grid.
  if (velocity && wanted && wanted->driven_ && !wanted->isKinematic_) {
    world_.setVelocity(bodyOf(*wanted->driven_), *velocity);
  }
}

void PhysicsSystem::rebuild(Collider& collider) {
  const Entry* entry = entryOf(collider);
  if (!entry) return;
  std::optional<Vec3> velocity;
  if (entry->dynamic) velocity = world_.getVelocity(entry->body);
  // `entry` is dead from here on; what is needed from it has been copied above.
  remove(collider);
  add(collider);
  // add may refuse the collider this time, for example when describe declines the new shape, and
  // then there is no body to give the velocity to.
  if (velocity && collider.entry_ >= 0) world_.setVelocity(bodyOf(collider), *velocity);
}

void PhysicsSystem::setKinematic(Rigidbody& rigidbody, bool kinematic) {
  // Set first, because add reads the flag when rebuild runs below. With no body in the world the
  // flag is all that changes, and the next add applies it.
  rigidbody.isKinematic_ = kinematic;
  Entry* entry = rigidbody.driven_ ? entryOf(*rigidbody.driven_) : nullptr;
  if (!entry) return;
  if (!entry->grid.isNull()) {
    // Put under dynamics: the body leaves the grid for Bullet.
    if (!kinematic) rebuild(*entry->collider);
    return;
  }
  // delivering_ is set only while callbacks run, so this applies when a callback for the swept
  // contact itself makes the sweeping body kinematic.
  if (kinematic && delivering_ && delivering_->swept && delivering_->sweeper == entry->body) {
    // The sweep found the contact on the way; the body is already at the end of its step, past
    // it. Stick it where its swept sphere met the other collider.
    const Quat rotation = world_.getTransform(entry->body)->rotation;
    // The normal points from the collider that was hit to the sweeping body, so one radius along
    // it lies the sphere's centre at impact: contact x 10, normal x -1 and radius 0.1 give 9.9.
    // Subtracting the rotated shape offset turns that centre into the body's origin; an offset of
    // 0.5 along x, unrotated, gives 9.4.
    const Vec3 centre = delivering_->point + delivering_->normal * rigidbody.sweepRadius_;
    const Vec3 position = centre - rotation * entry->offset;
    world_.setVelocity(entry->body, Vec3(0.0f));
    world_.setTransform(entry->body, position, rotation);
    entry->transform->setPosition(position);
    // Read back so that the next sync does not take the sticking for a move by code.
    entry->position = entry->transform->position();
    stopped_.push_back(entry->body);
  }
  world_.setKinematic(entry->body, kinematic);
  // Clearing the flag stops the write-back in fixedStep, and the rebuild below then carries no
  // velocity over.
  entry->dynamic = !kinematic;
  if (!kinematic || ((crowdLayers_ >> uint32_t(entry->layer)) & 1u) == 0) return;
  // A body stopped on a crowd layer (an arrow stuck in a unit) moves into the grid. The pair being
  // delivered goes on touching there instead of beginning again.
  Collider& collider = *entry->collider;
  Collider* other = nullptr;
  if (delivering_) other = delivering_->a == &collider ? delivering_->b : delivering_->a;
  rebuild(collider);
  // rebuild has replaced the entry, so both sides are looked up anew. The touch is carried over
  // only if both ended up in the grid, as assumeTouching takes two grid ids.
  const Entry* moved = entryOf(collider);
  const Entry* touched = other ? entryOf(*other) : nullptr;
  if (moved && touched && !moved->grid.isNull() && !touched->grid.isNull())
    grid_.assumeTouching(moved->grid, touched->grid);
}

void PhysicsSystem::syncTransforms() {
  sync(/*checkLayers=*/true);
}

void PhysicsSystem::sync(bool checkLayers) {
  rebuildQueue_.clear();
  // The transforms lie scattered over the heap, one per unit: ask for both cache lines of a
  // transform a few bodies ahead, so the pass does not wait on each first load.
  constexpr size_t kAhead = 8;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const char* ahead = reinterpret_cast<const char*>(entries_[i + kAhead].transform);
      __builtin_prefetch(ahead);
      // Assumes cache lines of 64 bytes. A prefetch is only a hint and does not fault, so a wrong
      // guess costs time, not correctness.
      __builtin_prefetch(ahead + 64);
    }
    Entry& entry = entries_[i];
    const Transform& transform = *entry.transform;
    // Most bodies are scene roots (units, arrows in flight): their local pose is their world pose.
    const bool root = transform.parent() == nullptr;
    const Vec3 position = root ? transform.localPosition : transform.position();
    const Quat rotation = !entry.followsRotation ? kIdentity
                          : root                 ? transform.localRotation
                                                 : transform.rotation();
    const Vec3 scale = root ? transform.localScale : transform.lossyScale();
    // Neither scale nor layer has a change notification; the layer costs a visit to the object,
    // so ray casts leave it to the step.
    if (!sameScale(scale, entry.scale) || (checkLayers && entry.object->layer != entry.layer)) {
      // Rebuilding here would reorder entries_ under the loop. The entry's old pose can stay,
      // because add reads position, rotation and scale from the transform again.
      rebuildQueue_.push_back(entry.collider);
      continue;
    }
    // Exact equality is enough, since the cached pose was itself read from the transform.
    if (position == entry.position && rotation == entry.rotation) continue;
    if (!entry.grid.isNull()) {
      grid_.setPose(entry.grid, position, rotation);
    } else {
      world_.setTransform(entry.body, position, rotation);
    }
    entry.position = position;
    entry.rotation = rotation;
  }
  for (Collider* collider : rebuildQueue_)
    rebuild(*collider);
  // raycast compares this count with the current one to tell whether a transform may have moved. A
  // pass that rebuilt something leaves the old count in place.
  if (rebuildQueue_.empty()) syncedMoves_ = Transform::moveCount();
}

void PhysicsSystem::fixedStep(float step) {
  syncTransforms();
  world_.step(step);

  for (Entry& entry : entries_) {
    if (!entry.dynamic) continue;
    // The optional holds a value because remove drops body and entry together, so a dynamic
    // entry's body is live.
    const BodyPose pose = *world_.getTransform(entry.body);
    Transform& transform = *entry.transform;
    transform.setPosition(pose.position);
    if (entry.followsRotation) transform.setRotation(pose.rotation);
    // Read back: under a parent the round trip is not exact, and the next sync must not take
    // the difference for a move by code.
    entry.position = transform.position();
    entry.rotation = entry.followsRotation ? transform.rotation() : kIdentity;
  }

  // Callbacks may enable, disable and create colliders, which changes the world's list.
  collectDeliveries();
  stopped_.clear();
  for (const Delivery& delivery : deliveries_) {
    // Relies on collectDeliveries listing a bullet's hits in order along its path: with hits at
    // 0.3 and 0.6, a callback that sticks the bullet at 0.3 voids the one at 0.6.
    if (delivery.swept &&
        std::find(stopped_.begin(), stopped_.end(), delivery.sweeper) != stopped_.end())
      continue;
    // A pair whose collider an earlier callback took out of the world is void. Once a pair is
    // delivered both sides hear of it: colliders are freed at the end of the frame only.
    if (!current(*delivery.a, delivery.bodyA, delivery.gridA) ||
        !current(*delivery.b, delivery.bodyB, delivery.gridB))
      continue;
    // Points into deliveries_, so that list must not change while the callbacks run. setKinematic
    // uses it to find the contact it was called from.
    delivering_ = &delivery;
    // The normal points from B towards A: towards A's side.
    deliver(*delivery.a, *delivery.b, delivery.point, delivery.normal, delivery.trigger);
    deliver(*delivery.b, *delivery.a, delivery.point, -delivery.normal, delivery.trigger);
    delivering_ = nullptr;
  }
  stopped_.clear();
  deliveries_.clear();
}

void PhysicsSystem::collectDeliveries() {
  deliveries_.clear();
  // Bit b of masks[a] is set when layers a and b collide. Built anew each step, so a change to the
  // world's layer matrix reaches the grid on the next one.
  ContactGrid::LayerMasks masks{};
  for (uint32_t a = 0; a < uint32_t(kLayerCount); ++a) {
    for (uint32_t b = 0; b < uint32_t(kLayerCount); ++b) {
      if (world_.layersCollide(a, b)) masks[a] |= 1u << b;
    }
  }
  // The two false flags mark both ids as Bullet's. bodyA is stored as sweeper even for contacts
  // that were not swept, which does no harm because readers test swept first.
  auto fromWorld = [this](const ContactBegin& begin) {
    Collider* a = colliderOf(begin.bodyA);
    Collider* b = colliderOf(begin.bodyB);
    if (!a || !b) return;
    deliveries_.push_back({a, b, begin.bodyA, begin.bodyB, false, false, begin.trigger, begin.swept,
                           begin.bodyA, begin.point, begin.normal});
  };
  const std::vector<ContactBegin>& begins = world_.contactBegins();
  size_t next = 0;
  const bool anyGrid = grid_.size() > 0;
  // next only moves forward, so the merge relies on contactBegins listing swept contacts first,
  // grouped by body in the order of sweeps and sorted by fraction.
  for (const BulletSweep& path : world_.sweeps()) {
    if (anyGrid) {
      grid_.sweep(packed(path.body), path.from, path.to, path.radius, masks[path.layer & 31u],
                  gridHits_);
    } else {
      gridHits_.clear();
    }
    Collider* bullet = colliderOf(path.body);
    size_t hit = 0;
    // Takes the nearer of the two lists' heads until both run out: Bullet hits at 0.2 and 0.7 and
    // a grid hit at 0.5 come out as 0.2, 0.5, 0.7. Bullet's goes first on a tie.
    for (;;) {
      const bool worldLeft =
          next < begins.size() && begins[next].swept && begins[next].bodyA == path.body;
      // Only contacts that start are delivered, so grid hits without the begins flag are passed
      // over.
      while (hit < gridHits_.size() && !gridHits_[hit].begins)
        ++hit;
      const bool gridLeft = hit < gridHits_.size();
      if (!worldLeft && !gridLeft) break;
      if (worldLeft && (!gridLeft || begins[next].fraction <= gridHits_[hit].fraction)) {
        fromWorld(begins[next++]);
        continue;
      }
      // Advances before the checks below, so a hit that is skipped cannot stall the loop.
      const GridHit& found = gridHits_[hit++];
      Collider* other = colliderOfGrid(found.body);
      if (!bullet || !other) continue;
      const bool trigger = bullet->isTrigger() || other->isTrigger();
      deliveries_.push_back({bullet, other, path.body, found.body, false, true, trigger, true,
                             path.body, found.point, found.normal});
    }
  }
  if (anyGrid) grid_.endSweeps();
  // What remains belongs to no sweep handled above and follows all swept contacts.
  for (; next < begins.size(); ++next)
    fromWorld(begins[next]);
  if (!anyGrid) return;
  for (const GridContact& contact : grid_.collide(masks)) {
    Collider* a = colliderOfGrid(contact.bodyA);
    Collider* b = colliderOfGrid(contact.bodyB);
    if (!a || !b) continue;
    deliveries_.push_back({a, b, contact.bodyA, contact.bodyB, true, true, contact.trigger, false,
                           BodyId{}, contact.point, contact.normal});
  }
}

// The callbacks run from here may add or remove colliders, so Entry pointers taken before the call
// must not be used after it.
void PhysicsSystem::deliver(Collider& receiver, Collider& other, const Vec3& point,
                            const Vec3& normal, bool trigger) {
  Collision collision;
  collision.other = &other.gameObject();
  collision.otherCollider = &other;
  collision.contacts.push_back({point, normal});
  if (trigger) {
    scene_.sendTriggerEnter(receiver.gameObject(), collision);
  } else {
    scene_.sendCollisionEnter(receiver.gameObject(), collision);
  }
}

std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, uint32_t layerMask) {
  if (autoSyncTransforms && (!scene_.inPhase() || Transform::moveCount() != syncedMoves_)) {
    sync(/*checkLayers=*/false);
    // Recorded even when sync rebuilt something and left the old count; otherwise the next ray in
    // the same phase would sync again.
    syncedMoves_ = Transform::moveCount();
  }
  std::optional<RaycastHit> best;
  if (const std::optional<RayHit> hit = world_.raycast(origin, direction, maxDistance, layerMask)) {
    if (Collider* collider = colliderOf(hit->body))
      best = RaycastHit{hit->point, hit->normal, hit->distance, &collider->gameObject(), collider};
  }
  if (grid_.size() == 0) return best;
  // A Bullet hit shortens the grid's search: with a hit at 4 and a maxDistance of 100, the grid
  // looks only as far as 4. If the Bullet body led to no collider, the full distance remains.
  const float reach = best ? best->distance : maxDistance;
  if (const std::optional<GridHit> hit = grid_.raycast(origin, direction, reach, layerMask)) {
    Collider* collider = colliderOfGrid(hit->body);
    // For a ray, the grid's fraction is taken as a distance in world units, so it compares
    // directly with best->distance. On a tie Bullet's hit stays.
    if (collider && (!best || hit->fraction < best->distance))
      best = RaycastHit{hit->point, hit->normal, hit->fraction, &collider->gameObject(), collider};
  }
  return best;
}

// A collider that already left has entry_ at -1, and remove returns at once. The dynamic_cast
// finds a Collider only while that part of the object still exists, so the call has to come before
// its destructor has finished.
void PhysicsSystem::componentDestroyed(Component& component) {
  // Colliders leave in onDisable; this catches one freed without it.
  if (auto* collider = dynamic_cast<Collider*>(&component)) remove(*collider);
}

}  // namespace platform

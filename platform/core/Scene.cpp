/*
 * Creates, runs, copies and frees the game objects of one scene. createObject gives ownership to
 * objects_ and links the object under its parent or into roots_, and the tag index follows. Each
 * behaviour gets a row of flags, and the three phase lists hold row numbers, so runPhase decides
 * from the flags whom to call. destroy only queues; flushDestroyed later runs the callbacks, drops
 * the rows and releases the memory, which keeps raw pointers valid while callbacks run. Loading
 * and instantiate raise loadingDepth_ to hold awake and enable back until the objects are
 * complete.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Collision.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Time.h"

namespace platform {

Scene::Scene(std::string name) : name_(std::move(name)) {}

// The teardown runs in the destructor body, while all members still exist, because the onDisable
// and onDestroy callbacks can reach back into the scene.
Scene::~Scene() {
  destroyAll();
}

GameObject& Scene::createObject(std::string objectName, Transform* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(objectName)));
  // Taken before the move below empties the unique_ptr. The object stays at its heap address when
  // objects_ grows, so the reference holds.
  GameObject& ref = *object;
  objects_.push_back(std::move(object));
  if (parent) {
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
  } else {
    addRoot(&ref);
  }
  tagAdded(ref);
  ref.refreshHierarchyActive();
  return ref;
}

// rootIndex_ mirrors the position in roots_, which lets removeRoot find the entry without a
// search.
void Scene::addRoot(GameObject* object) {
  object->transform_.rootIndex_ = static_cast<int32_t>(roots_.size());
  roots_.push_back(&object->transform_);
}

// With roots A, B, C, removing B leaves A, null, C and C keeps index 2; removing C just pops the
// end. A negative index means the object is not a root, so a second call does nothing.
void Scene::removeRoot(GameObject* object) {
  Transform* transform = &object->transform_;
  const int32_t index = transform->rootIndex_;
  if (index < 0) return;
  transform->rootIndex_ = -1;
  if (static_cast<size_t>(index) + 1 == roots_.size()) {
    roots_.pop_back();
  } else {
    roots_[static_cast<size_t>(index)] = nullptr;
    ++rootHoles_;
  }
}

// Const because rootTransforms() calls it from const readers. Renumbering must go with the erase:
// in A, null, C the root C moves from index 2 to 1, and removeRoot would otherwise clear the wrong
// entry.
void Scene::compactRoots() const {
  std::erase(roots_, nullptr);
  for (size_t i = 0; i < roots_.size(); ++i)
    roots_[i]->rootIndex_ = static_cast<int32_t>(i);
  rootHoles_ = 0;
}

// The index counts positions after the object has been taken out. With A, B, C, moving A to 1
// first gives B, C and then B, A, C; an index of 99 is clamped to 2 and puts A last.
void Scene::setRootSiblingIndex(GameObject* object, int index) {
  removeRoot(object);
  compactRoots();
  index = std::clamp(index, 0, static_cast<int>(roots_.size()));
  roots_.insert(roots_.begin() + index, &object->transform_);
  // No holes are left here; this call is for the renumbering, since the insert shifted the later
  // roots and removeRoot set the moved one to -1.
  compactRoots();
}

// Expects that no system of this type exists yet, which system() checks first. The stable sort
// keeps systems with equal order() in the order they were added.
void Scene::addSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
  SceneSystem* raw = system.get();
  systems_.emplace(type, std::move(system));
  orderedSystems_.push_back(raw);
  std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                   [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
}

void Scene::registerComponent(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  uint32_t slot;
  // A row reaches freeSlots_ only after flushDestroyed has taken it out of the phase lists, so a
  // reused row is not listed twice.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    slotBehaviours_[slot] = behaviour;
    slotFlags_[slot] = 0;
  } else {
    slot = static_cast<uint32_t>(slotBehaviours_.size());
    slotBehaviours_.push_back(behaviour);
    slotFlags_.push_back(0);
  }
  behaviour->slot_ = slot;
  // Needs slot_, set just above, to find the row.
  noteRunState(*behaviour);
  // Every behaviour joins all three lists at first; runPhase drops it from a list after a call
  // shows its emptyPhases_ bit for that phase.
  fixedUpdaters_.push_back(slot);
  updaters_.push_back(slot);
  lateUpdaters_.push_back(slot);
}

// The behaviour must already have a row. kDead is sticky: once it is set, no later change of the
// enabled state can bring kRuns back before the row is recycled.
void Scene::noteRunState(Behaviour& behaviour) {
  uint8_t& flags = slotFlags_[behaviour.slot_];
  if (flags & kDead) return;  // destroyed: never runs again
  const bool runs = behaviour.started_ && behaviour.enabledState_ && !behaviour.destroyRequested_;
  flags = static_cast<uint8_t>((flags & ~kRuns) | (runs ? kRuns : 0));
}

// Overwriting the flags also clears kRuns, so a phase walk in progress skips the row at once. The
// kDead test keeps a row from entering deadSlots_ twice, which would later hand one row to two
// behaviours.
void Scene::markDead(Component& component) {
  if (component.slot_ == Component::kNoSlot || (slotFlags_[component.slot_] & kDead)) return;
  slotFlags_[component.slot_] = kDead;
  if (!tearingDown_) deadSlots_.push_back(component.slot_);
}

// --- tags -------------------------------------------------------------------------------------

void Scene::tagAdded(GameObject& object) {
  if (object.tag_ == GameObject::untagged()) return;
  TagList& list = tags_[object.tag_.str()];
  // New objects have the largest serial: almost always an append.
  if (list.slots.empty() || list.slots.back().serial < object.serial_) {
    list.slots.push_back({object.serial_, &object});
  } else {
    // Reached when an older object gets the tag late: with serials 4 and 9 in the list, serial 7
    // goes between them, so queries stay in creation order.
    auto pos =
        std::lower_bound(list.slots.begin(), list.slots.end(), object.serial_,
                         [](const TagSlot& slot, uint64_t serial) { return slot.serial < serial; });
    if (pos != list.slots.end() && pos->serial == object.serial_) {
      pos->object = &object;  // back into its own hole
      --list.holes;
    } else {
      list.slots.insert(pos, {object.serial_, &object});
    }
  }
  // Only objects already active are counted here; later flips come through activeCountChanged.
  if (object.activeInHierarchy_) ++list.activeCount;
  ++list.version;
}

// Must run while tag_ still holds the old tag and activeInHierarchy_ is still current, as both
// decide which list and count are changed.
void Scene::tagRemoved(GameObject& object) {
  if (object.tag_ == GameObject::untagged()) return;
  auto it = tags_.find(object.tag_.str());
  if (it == tags_.end()) return;
  TagList& list = it->second;
  auto pos =
      std::lower_bound(list.slots.begin(), list.slots.end(), object.serial_,
                       [](const TagSlot& slot, uint64_t serial) { return slot.serial < serial; });
  // The pointer test fails on a hole, so removing an object twice does not count it twice.
  if (pos == list.slots.end() || pos->object != &object) return;
  // A hole instead of an erase: a battle frees thousands of units from lists of thousands.
  pos->object = nullptr;
  ++list.holes;
  if (object.activeInHierarchy_) --list.activeCount;
  ++list.version;
  // With 5 slots, 2 holes stay (4 > 5 is false) and the third triggers the compaction (6 > 5). The
  // cost of a sweep is thus spread over many removals.
  if (list.holes * 2 > static_cast<int>(list.slots.size())) {
    std::erase_if(list.slots, [](const TagSlot& slot) { return slot.object == nullptr; });
    list.holes = 0;
  }
}

// Call it only on a real change of state: the count is adjusted blindly, and countWithTag returns
// it without a scan.
void Scene::activeCountChanged(GameObject& object, bool nowActive) {
  if (object.tag_ == GameObject::untagged()) return;
  auto it = tags_.find(object.tag_.str());
  if (it == tags_.end()) return;
  it->second.activeCount += nowActive ? 1 : -1;
  ++it->second.version;
}

// A tag that was never indexed reads 0, and the first tagAdded makes it 1, so a cache that stored
// 0 notices the first object.
uint64_t Scene::tagVersion(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? 0 : it->second.version;
}

std::vector<GameObject*> Scene::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = tags_.find(tag);
  if (it == tags_.end()) return out;
  out.reserve(static_cast<size_t>(it->second.activeCount));
  for (const TagSlot& slot : it->second.slots) {
    if (slot.object && slot.object->activeInHierarchy_) out.push_back(slot.object);
  }
  return out;
}

GameObject* Scene::findFirstWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return nullptr;
  for (const TagSlot& slot : it->second.slots) {
    if (slot.object && slot.object->activeInHierarchy_) return slot.object;
  }
  return nullptr;
}

int Scene::countWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? 0 : it->second.activeCount;
}

// For "Units/Tank/Gun" the root name is "Units" and the root is asked for "Tank/Gun". Several
// roots may share a name, so the search goes on to the next one when the rest of the path is not
// found.
GameObject* Scene::findByPath(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (Transform* root : rootTransforms()) {
    if (root->gameObject().name != rootName) continue;
    if (slash == std::string_view::npos) return &root->gameObject();
    if (Transform* found = root->find(path.substr(slash + 1))) return &found->gameObject();
  }
  return nullptr;
}

GameObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* found = findByPath(nameOrPath);
    return found && found->activeInHierarchy() ? found : nullptr;
  }
  // A plain name matches objects at any depth, not just roots, at the cost of a scan over the
  // scene; the first match in creation order wins.
  for (const auto& object : objects_) {
    if (object->activeInHierarchy_ && object->name == nameOrPath && !object->destroyRequested_)
      return object.get();
  }
  return nullptr;
}

// --- lifecycle --------------------------------------------------------------------------------

void Scene::queueStart(Behaviour& behaviour) {
  pendingStarts_.push_back(&behaviour);
}

void Scene::runPendingStarts() {
  // start may create objects whose starts join the queue; run until it is empty.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    // Access by index, with the size read again each turn, because start() can append to
    // pendingStarts_ and move its storage.
    Behaviour* b = pendingStarts_[i];
    // Cleared before the skip below, so a behaviour that is inactive now can be queued again
    // later.
    b->startQueued_ = false;
    if (b->started_ || !b->isActiveAndEnabled()) continue;
    // Set before start() runs, so a second queue entry for the same behaviour is skipped.
    b->started_ = true;
    noteRunState(*b);
    b->start();
  }
  pendingStarts_.clear();
  // A battle queues every behaviour of every unit at once; keep no room for that afterwards.
  constexpr size_t kKept = 1024;
  // clear() keeps the capacity; swapping with an empty vector gives the block back.
  if (pendingStarts_.capacity() > kKept) std::vector<Behaviour*>().swap(pendingStarts_);
}

void Scene::runPhase(std::vector<uint32_t>& list, unsigned char emptyBit,
                     void (Behaviour::*call)()) {
  // Fields written before the phase count as moves; inside it only the setters' moves are seen.
  Transform::noteMoved();
  // Counts nesting, since a callback may run a phase of this scene again.
  ++phaseDepth_;
  // Behaviours added meanwhile wait for the next frame. Those found to have nothing to do in this
  // phase leave the list as the walk passes them (only in the outermost walk: a nested one must
  // not move the rows under it).
  const size_t count = list.size();
  const bool compact = phaseDepth_ == 1;
  // The behaviours lie scattered over the heap: ask for the next ones to be called a few rows
  // ahead, so each call does not begin by waiting on its object.
  constexpr size_t kAhead = 4;
  // kept never passes i, so no unread row is overwritten. If rows 4, 7, 9 are walked and 7 turns
  // out empty, the list reads 4, 9, 9 with kept = 2, and the erase below leaves 4, 9.
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const uint32_t ahead = list[i + kAhead];
      // Rows that will not run are left out, so their behaviours are not pulled into the cache for
      // nothing.
      if (slotFlags_[ahead] & kRuns) __builtin_prefetch(slotBehaviours_[ahead]);
    }
    const uint32_t slot = list[i];
    bool keep = true;
    // The flag is read right before the call, so a behaviour disabled or marked dead earlier in
    // this walk is not called.
    if (slotFlags_[slot] & kRuns) {
      Behaviour* b = slotBehaviours_[slot];
      (b->*call)();
      // emptyPhases_ is read only after a call. Rows that did not run keep their place, and dead
      // ones wait for flushDestroyed.
      keep = !compact || !(b->emptyPhases_ & emptyBit);
    }
    if (keep) list[kept++] = slot;
  }
  // Only the gap from kept to count goes; rows appended by callbacks during the walk lie beyond
  // count and survive.
  if (kept < count)
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept),
               list.begin() + static_cast<std::ptrdiff_t>(count));
  trim(list);
  --phaseDepth_;
  Transform::noteMoved();
}

void Scene::runFixedUpdate() {
  runPhase(fixedUpdaters_, Behaviour::kNoFixedUpdate, &Behaviour::fixedUpdate);
}

void Scene::runUpdate() {
  runPhase(updaters_, Behaviour::kNoUpdate, &Behaviour::update);
}

void Scene::runLateUpdate() {
  runPhase(lateUpdaters_, Behaviour::kNoLateUpdate, &Behaviour::lateUpdate);
}

void Scene::sendTriggerEnter(GameObject& object, const Collision& collision) {
  if (object.destroyRequested_) return;
  // By index, because a handler may add components and move the array. destroy() only queues, so
  // after a handler destroys this object its remaining behaviours still get the message.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // Behaviours are the components with a row in the table.
    if (c->slot_ == Component::kNoSlot || !c->enabledState_ || c->destroyRequested_) continue;
    static_cast<Behaviour*>(c)->onTriggerEnter(collision);
  }
}

void Scene::sendCollisionEnter(GameObject& object, const Collision& collision) {
  if (object.destroyRequested_) return;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // Behaviours are the components with a row in the table.
    if (c->slot_ == Component::kNoSlot || !c->enabledState_ || c->destroyRequested_) continue;
    static_cast<Behaviour*>(c)->onCollisionEnter(collision);
  }
}

void Scene::wakeSubtree(GameObject& root) {
  root.refreshHierarchyActive();
}

void Scene::endLoading() {
  assert(loadingDepth_ > 0);
  // Only the outermost endLoading goes on; with a depth of 2 the first call leaves 1 and returns.
  if (--loadingDepth_ > 0 || prefabLibrary_) return;
  // Awake every component of every active object first, then enable them, so that no onEnable
  // runs before all awakes.
  std::vector<GameObject*> order;
  // The walks use a copy of the pointers because awake and onEnable may create objects and make
  // objects_ reallocate.
  order.reserve(objects_.size());
  for (const auto& o : objects_)
    order.push_back(o.get());
  for (GameObject* o : order) {
    if (!o->activeInHierarchy_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->awoken_ && !c->destroyRequested_) {
        // Set before the call, so awake runs once even if the callback leads back here.
        c->awoken_ = true;
        c->awake();
      }
    }
  }
  for (GameObject* o : order) {
    for (size_t i = 0; i < o->components_.size(); ++i)
      o->components_[i]->refreshActiveState();
  }
}

// --- instantiate ------------------------------------------------------------------------------

GameObject& Scene::copyHierarchy(const GameObject& original, Transform* parent,
                                 std::unordered_map<const GameObject*, GameObject*>& objectMap,
                                 std::unordered_map<const Component*, Component*>& componentMap) {
  GameObject& copy = createObject(original.name, parent);
  copy.components_.reserve(original.components_.size());  // one block of the final size
  copy.layer = original.layer;
  copy.setTag(original.tag_.str());
  copy.setActive(original.activeSelf_);
  copy.transform_.localPosition = original.transform_.localPosition;
  copy.transform_.localRotation = original.transform_.localRotation;
  copy.transform_.localScale = original.transform_.localScale;
  objectMap[&original] = &copy;
  // The transform is made with the object, not by a ComponentType, so it is entered in the map by
  // hand and the loop below starts at 1, past it.
  componentMap[&original.transform_] = &copy.transform_;
  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& source = *original.components_[i];
    if (source.destroyRequested_) continue;
    const ComponentType* type = source.type_;
    assert(type && "instantiate copies registered component types only");
    if (!type) continue;
    std::unique_ptr<Component> made = type->create();
    // Fields are filled before attach. Their references still point into the original until
    // instantiateImpl remaps them.
    type->copy(source, *made);
    componentMap[&source] = made.get();
    copy.attach(std::move(made));
  }
  // The children's list in one block of its final size too.
  copy.transform_.children_.reserve(static_cast<size_t>(std::count_if(
      original.transform_.children_.begin(), original.transform_.children_.end(),
      [](const Transform* child) { return !child->gameObject().destroyRequested_; })));
  for (Transform* child : original.transform_.children_) {
    // Children already marked for destruction are left out, matching the count reserved above.
    if (child->gameObject().destroyRequested_) continue;
    copyHierarchy(child->gameObject(), &copy.transform_, objectMap, componentMap);
  }
  return copy;
}

GameObject& Scene::instantiate(const GameObject& original, Transform* parent) {
  // Under a parent the copy keeps the original's local pose relative to its new parent.
  return instantiateImpl(original, original.transform_.localPosition,
                         original.transform_.localRotation, parent, false);
}

GameObject& Scene::instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, Transform* parent) {
  return instantiateImpl(original, position, rotation, parent, true);
}

GameObject& Scene::instantiateImpl(const GameObject& original, const Vec3& position,
                                   const Quat& rotation, Transform* parent, bool worldPose) {
  RefRemap remap;
  Transform::noteMoved();
  // Holds awake and enable back, so no callback sees a half-built copy or a reference still
  // pointing into the original.
  beginLoading();
  GameObject& copy = copyHierarchy(original, parent, remap.objects, remap.components);
  copy.name = original.name + "(Clone)";
  // setPosition and setRotation convert a world pose for the parent. Without a parent local and
  // world are the same, and with worldPose false the values are already local.
  if (parent && worldPose) {
    copy.transform_.setPosition(position);
    copy.transform_.setRotation(rotation);
  } else {
    copy.transform_.localPosition = position;
    copy.transform_.localRotation = rotation;
  }
  // Runs after the whole hierarchy is copied, since a component on the root may refer to one on a
  // child that was made later.
  for (const auto& [source, made] : remap.components) {
    if (made->type_ && made->type_->remap) made->type_->remap(*made, remap);
  }
  // Notifications were held while the copy was built; now awake and enable it as a whole.
  --loadingDepth_;
  // endLoading would walk the entire scene, so only the copy is woken here. Inside an outer load
  // notifications stay held, and that load's endLoading reaches the copy too.
  if (!notificationsHeld()) copy.refreshHierarchyActive();
  return copy;
}

// --- destroy ----------------------------------------------------------------------------------

void Scene::markDestroy(GameObject& object) {
  // The whole subtree is flagged before any callback runs, so destroy() calls on its members from
  // those callbacks are ignored.
  object.destroyRequested_ = true;
  for (Transform* child : object.transform_.children_)
    markDestroy(child->gameObject());
}

void Scene::destroy(GameObject* object, float delaySeconds) {
  if (!object || object->destroyRequested_) return;
  assert(&object->scene() == this);
  if (delaySeconds > 0.0f) {
    // Stores the id, not the pointer, as the object may be gone by then. At time 10 a delay of 2.5
    // gives a due time of 12.5.
    delayedDestroys_.push_back({object->id(), Time::time + static_cast<double>(delaySeconds)});
    return;
  }
  // destroyRequested_ is not set yet, so the object keeps running until the flush and may be
  // queued twice; flushDestroyed copes with both.
  destroyQueue_.push_back(object);
}

void Scene::destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  // An object cannot lose its transform alone, so this destroys the whole object.
  if (dynamic_cast<Transform*>(component)) {
    destroy(&component->gameObject());
    return;
  }
  componentDestroyQueue_.push_back(component);
}

void Scene::freeObject(GameObject& object) {
  // Children first, so each object is detached from a live parent.
  while (!object.transform_.children_.empty()) {
    freeObject(object.transform_.children_.back()->gameObject());
  }
  for (auto& c : object.components_) {
    // Done before the callbacks, so enabling the behaviour again from onDisable cannot make it
    // run.
    markDead(*c);
    if (c->enabledState_) {
      c->enabledState_ = false;
      c->onDisable();
    }
    // onDestroy is the counterpart of awake: a component that was never awoken does not get it.
    if (c->awoken_) c->onDestroy();
    for (SceneSystem* s : orderedSystems_)
      s->componentDestroyed(*c);
  }
  tagRemoved(object);
  if (Transform* parent = object.transform_.parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform_),
                   siblings.end());
  } else {
    removeRoot(&object);
  }
  ObjectRegistry::remove(object.id_);
  // A null id marks the object as freed. Its memory stays in objects_ until the end of the flush,
  // so queues that still hold the pointer can test the id.
  object.id_ = {};
  if (!tearingDown_) freed_.push_back(&object);
  behavioursDirty_ = true;
}

void Scene::flushDestroyed() {
  // Delayed destroys whose game time has come join this frame's queue.
  if (!delayedDestroys_.empty()) {
    // Entries not yet due move to the front and the due ones to the back, both in their old order.
    // The epsilon lets an entry through when rounding puts it a hair after the current time.
    auto due = std::stable_partition(
        delayedDestroys_.begin(), delayedDestroys_.end(),
        [](const DelayedDestroy& d) { return d.dueTime > Time::time + Time::kEpsilon; });
    for (auto it = due; it != delayedDestroys_.end(); ++it) {
      if (GameObject* o = ObjectRegistry::resolve(it->id)) destroyQueue_.push_back(o);
    }
    delayedDestroys_.erase(due, delayedDestroys_.end());
  }
  // onDestroy may destroy more; loop until nothing is left.
  // Objects that lost a component: only their component lists need pruning.
  std::vector<GameObject*> pruned;
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> components;
    // Swapped out first, because callbacks may queue more; those wait for the next turn of the
    // outer loop.
    components.swap(componentDestroyQueue_);
    for (Component* c : components) {
      GameObject& owner = c->gameObject();
      // Skips a component queued twice, and one whose object is going or gone as a whole.
      if (owner.destroyRequested_ || c->destroyRequested_) continue;
      markDead(*c);
      if (c->enabledState_) {
        c->enabledState_ = false;
        c->onDisable();
      }
      c->destroyRequested_ = true;
      ObjectRegistry::componentRemoved(owner.id_);
      pruned.push_back(&owner);
      if (c->awoken_) c->onDestroy();
      for (SceneSystem* s : orderedSystems_)
        s->componentDestroyed(*c);
      behavioursDirty_ = true;
    }
    std::vector<GameObject*> objects;
    objects.swap(destroyQueue_);
    for (GameObject* o : objects) {
      if (!o->id_.isNull() && ObjectRegistry::resolve(o->id_) == o) markDestroy(*o);
    }
    for (GameObject* o : objects) {
      // If a parent and its child were both queued, freeing the parent has already freed the child
      // and nulled its id, so the child is passed over here.
      if (!o->id_.isNull()) freeObject(*o);
    }
  }
  if (!behavioursDirty_) return;
  behavioursDirty_ = false;
  auto dead = [](const Behaviour* b) {
    return b->gameObject_->id_.isNull() || b->destroyRequested_;
  };
  // The lists let go of dead rows by their flags alone, without a visit to any behaviour; then the
  // rows are free for reuse.
  auto deadRow = [this](uint32_t slot) { return (slotFlags_[slot] & kDead) != 0; };
  // The lists must drop the dead rows before the rows enter freeSlots_, or a new behaviour in a
  // reused row would be called twice per phase.
  for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) {
    list->erase(std::remove_if(list->begin(), list->end(), deadRow), list->end());
    trim(*list);
  }
  for (uint32_t slot : deadSlots_) {
    slotBehaviours_[slot]->slot_ = Component::kNoSlot;
    slotBehaviours_[slot] = nullptr;
    slotFlags_[slot] = 0;
    freeSlots_.push_back(slot);
  }
  deadSlots_.clear();
  // Must come before components and objects are erased below, since the test reads each behaviour
  // and its owner.
  pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), dead),
                       pendingStarts_.end());
  for (GameObject* o : pruned) {
    if (o->id_.isNull()) continue;  // freed as a whole
    auto& list = o->components_;
    // Starts past the first component, the transform, which is never removed alone. An owner
    // listed twice in pruned is harmless: the second pass finds nothing.
    list.erase(std::remove_if(list.begin() + 1, list.end(),
                              [](const ComponentPtr& c) { return c->destroyRequested_; }),
               list.end());
  }
  // The freed objects leave the list as a remove_if would take them out, but found by their
  // serial (the list is in creation order) rather than by a visit to every object.
  if (freed_.empty()) return;
  auto bySerial = [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; };
  std::sort(freed_.begin(), freed_.end(), bySerial);
  auto position = [this](auto from, const GameObject* object) {
    return std::lower_bound(from, objects_.end(), object,
                            [](const std::unique_ptr<GameObject>& o, const GameObject* x) {
                              return o->serial_ < x->serial_;
                            });
  };
  // With serials 1 to 6 and 2 and 5 freed, out starts at 2's place; 3 and 4 move down over it,
  // then 6, giving 1, 3, 4, 6. Moving a pointer onto a freed object's place deletes that object.
  auto out = position(objects_.begin(), freed_.front());
  auto in = out;
  for (const GameObject* object : freed_) {
    // Searches from in onward, because places before it may hold pointers already moved out, which
    // the comparison would dereference as null.
    const auto at = position(in, object);
    assert(at != objects_.end() && at->get() == object);
    out = std::move(in, at, out);
    in = at + 1;
  }
  out = std::move(in, objects_.end(), out);
  objects_.erase(out, objects_.end());
  freed_.clear();
}

void Scene::destroyAll() {
  tearingDown_ = true;
  compactRoots();
  // All roots are flagged up front, so a callback that destroys another root during teardown
  // queues nothing.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    (*it)->gameObject().destroyRequested_ = true;
  // Runs until roots_ is empty rather than over a fixed count, so roots created by callbacks are
  // freed too.
  while (!roots_.empty()) {
    if (!roots_.back()) {  // a hole left by a callback of an object freed here
      roots_.pop_back();
      --rootHoles_;
      continue;
    }
    GameObject& root = roots_.back()->gameObject();
    markDestroy(root);
    freeObject(root);
  }
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  slotBehaviours_.clear();
  slotFlags_.clear();
  freeSlots_.clear();
  deadSlots_.clear();
  freed_.clear();
  pendingStarts_.clear();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  delayedDestroys_.clear();
  // The lists of raw pointers are emptied before their owners. Systems go last because freeObject
  // reports each component to them.
  objects_.clear();
  orderedSystems_.clear();
  systems_.clear();
  tearingDown_ = false;
}

// A capacity of 20000 with 3000 rows shrinks (12000 < 20000), with 6000 it stays (24000). The wide
// margin avoids repeated reallocation when the size swings.
void Scene::trim(std::vector<uint32_t>& list) {
  constexpr size_t kSmall = 4096;  // rows; below this a list keeps its block
  if (list.capacity() > kSmall && list.size() * 4 < list.capacity()) list.shrink_to_fit();
}

}  // namespace platform

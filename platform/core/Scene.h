#pragma once
// A scene owns its game objects, keeps the tag index and the behaviour lists, and applies deferred
// destroys at the end of the frame, so nothing is freed while the scene is being walked.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/SceneSystem.h"

namespace platform {

class Behaviour;
struct Collision;

/// The objects of one loaded scene.
class Scene {
 public:
  explicit Scene(std::string name = "Untitled");
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  /// Position in the build list, or -1.
  int buildIndex = -1;

  /// A new active object at the origin, under `parent` or at the root.
  GameObject& createObject(std::string name, Transform* parent = nullptr);

  /// Deep copy of `original` (a prefab or an object of any scene) into this scene. The copy's root
  /// is named the original's name + "(Clone)"; references that pointed inside the copied hierarchy
  /// are re-pointed to the copy, the others are kept.
  GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  /// Copy with the original's own local position, rotation and scale, under `parent`.
  GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);

  /// Destroys the object and its children at the end of the frame (or `delaySeconds` of game time
  /// later).
  void destroy(GameObject* object, float delaySeconds = 0.0f);
  /// Removes one component at the end of the frame.
  void destroy(Component* component);

  // The tag queries below index tagged objects only: "Untagged" objects (most of a scene: the parts
  // of every unit, effects, UI) stay out of the index, so creating and freeing them costs nothing
  // there, and a query for "Untagged" finds nothing.

  /// Active objects with this tag, in creation order.
  std::vector<GameObject*> findWithTag(std::string_view tag) const;
  /// First active object with this tag, or nullptr.
  GameObject* findFirstWithTag(std::string_view tag) const;
  /// Number of active objects with this tag, without scanning.
  int countWithTag(std::string_view tag) const;
  /// Grows whenever the set of active objects with this tag changes (caches key on it).
  uint64_t tagVersion(std::string_view tag) const;
  /// Active object with this name, or a "Root/Child" path of names; nullptr if none.
  GameObject* find(std::string_view nameOrPath) const;
  /// Object at a "Root/Child" path, active or not.
  GameObject* findByPath(std::string_view path) const;

  /// First component of type T on an active object, in creation order.
  template <class T>
  T* findObjectOfType() const {
    for (const auto& object : objects_) {
      if (!object->activeInHierarchy()) continue;
      if (T* c = object->getComponent<T>()) return c;
    }
    return nullptr;
  }
  /// All components of type T on active objects (enabled or not), in creation order.
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& object : objects_) {
      if (!includeInactive && !object->activeInHierarchy()) continue;
      for (T* c : object->getComponents<T>())
        out.push_back(c);
    }
    return out;
  }

  /// Every object in creation order (including inactive ones and those awaiting destruction).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  /// Root transforms in sibling order.
  const std::vector<Transform*>& rootTransforms() const {
    if (rootHoles_ > 0) compactRoots();
    return roots_;
  }

  /// The scene's system of type T, created on first use.
  template <class T>
  T& system() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto created = std::make_unique<T>(*this);
    T& ref = *created;
    addSystem(std::type_index(typeid(T)), std::move(created));
    return ref;
  }
  /// The system of type T if it exists.
  template <class T>
  T* findSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  /// Systems in run order.
  const std::vector<SceneSystem*>& systems() const { return orderedSystems_; }

  // Frame phases, called by the frame loop in this order.
  void runPendingStarts();
  void runFixedUpdate();
  void runUpdate();
  void runLateUpdate();
  /// Applies deferred destroys whose time has come (end of frame).
  void flushDestroyed();
  /// True while fixedUpdate, update or lateUpdate callbacks run.
  bool inPhase() const { return phaseDepth_ > 0; }

  /// Sends a trigger-enter or collision-enter to every enabled behaviour of `object`.
  void sendTriggerEnter(GameObject& object, const Collision& collision);
  void sendCollisionEnter(GameObject& object, const Collision& collision);

  /// While loading, awake/onEnable are held back; endLoading sends them to every object, awake
  /// first.
  void beginLoading() { ++loadingDepth_; }
  void endLoading();
  bool loading() const { return loadingDepth_ > 0; }
  /// A prefab library is never awoken or run; it only holds originals for instantiate.
  void markAsPrefabLibrary() { prefabLibrary_ = true; }
  bool isPrefabLibrary() const { return prefabLibrary_; }

  /// Destroys every object now (used when the scene is unloaded).
  void destroyAll();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend class Behaviour;

  struct TagSlot {
    uint64_t serial;
    GameObject* object;  // nullptr once the object left the list (a hole until compaction)
  };
  struct TagList {
    std::vector<TagSlot> slots;  // sorted by serial
    int holes = 0;               // slots whose object left; compacted when they are half the list
    int activeCount = 0;
    uint64_t version = 0;
  };
  // Heterogeneous lookup, so a query by string_view does not build a string.
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view tag) const { return std::hash<std::string_view>{}(tag); }
  };
  struct DelayedDestroy {
    ObjectId id;
    double dueTime;
  };

  void addRoot(GameObject* object);
  void removeRoot(GameObject* object);
  void setRootSiblingIndex(GameObject* object, int index);
  // Closes the holes removeRoot leaves and renumbers the roots.
  void compactRoots() const;
  void addSystem(std::type_index type, std::unique_ptr<SceneSystem> system);

  void registerComponent(Component& component);
  void tagAdded(GameObject& object);
  void tagRemoved(GameObject& object);
  void activeCountChanged(GameObject& object, bool nowActive);
  void queueStart(Behaviour& behaviour);
  // Awake and enable every component of the subtree (after a load or instantiate).
  void wakeSubtree(GameObject& root);
  void freeObject(GameObject& object);
  // Marks a destroyed component's row dead (it leaves the phase lists at the next flush).
  void markDead(Component& component);
  void markDestroy(GameObject& object);
  bool notificationsHeld() const { return loadingDepth_ > 0 || prefabLibrary_; }
  // Keeps a behaviour's run flag in step with started/enabled/destroyed; call after each change.
  void noteRunState(Behaviour& behaviour);
  void runPhase(std::vector<uint32_t>& list, unsigned char emptyBit, void (Behaviour::*call)());
  // Gives memory back once a list holds a small part of what it once did (a battle registers
  // every behaviour of every unit at once; a few kinds of them keep being called).
  static void trim(std::vector<uint32_t>& list);
  GameObject& instantiateImpl(const GameObject& original, const Vec3& position,
                              const Quat& rotation, Transform* parent, bool worldPose);
  GameObject& copyHierarchy(const GameObject& original, Transform* parent,
                            std::unordered_map<const GameObject*, GameObject*>& objectMap,
                            std::unordered_map<const Component*, Component*>& componentMap);

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  // Roots in sibling order; a removed root leaves a null hole (a removal costs O(1) instead of a
  // scan of every root) until the list is next read.
  mutable std::vector<Transform*> roots_;
  mutable size_t rootHoles_ = 0;
  std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> tags_;
  // The behaviour table: one row per registered behaviour, its flags packed apart from the
  // behaviours themselves, so a phase decides whom to call from one small array instead of a visit
  // to every behaviour (most of a battle's are asleep: hidden parts, idle effects). Rows of
  // destroyed behaviours are reused once the phase lists have let go of them.
  enum : uint8_t { kRuns = 1, kDead = 2 };  // kRuns: started, enabled and not destroyed
  std::vector<Behaviour*> slotBehaviours_;
  std::vector<uint8_t> slotFlags_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> deadSlots_;  // marked kDead since the last flush
  // Rows in registration order, one list per phase; a behaviour leaves a list once its class is
  // seen to have nothing to do in that phase.
  std::vector<uint32_t> fixedUpdaters_;
  std::vector<uint32_t> updaters_;
  std::vector<uint32_t> lateUpdaters_;
  std::vector<Behaviour*> pendingStarts_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<GameObject*> freed_;  // freed since the last flush, still owned by objects_
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<SceneSystem*> orderedSystems_;
  int loadingDepth_ = 0;
  int phaseDepth_ = 0;
  bool tearingDown_ = false;  // inside destroyAll: freed objects and rows need no bookkeeping
  bool prefabLibrary_ = false;
  bool behavioursDirty_ = false;
};

}  // namespace platform

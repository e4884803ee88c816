#pragma once
// Game objects are named by a slot index and a generation; the generation grows when a slot is
// reused, so an id of a destroyed object resolves to nothing.

#include <cstdint>
#include <vector>

namespace platform {

class GameObject;

/// Slot index + generation of a game object; generation 0 is the null id.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;

  bool isNull() const { return generation == 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

/// The process-wide slot table behind ObjectId (objects of every scene, prefabs included).
class ObjectRegistry {
 public:
  /// Gives `object` a slot and returns its id.
  static ObjectId add(GameObject* object);
  /// Frees the slot; the id and every copy of it resolve to nothing from now on.
  static void remove(ObjectId id);
  /// The live object of `id`, or nullptr.
  static GameObject* resolve(ObjectId id) {
    auto& s = slots();
    if (id.generation == 0 || id.index >= s.size()) return nullptr;
    const Slot& slot = s[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  /// The same, with how many components have been taken off the object so far.
  static GameObject* resolve(ObjectId id, uint32_t& componentsRemoved) {
    auto& s = slots();
    if (id.generation == 0 || id.index >= s.size()) return nullptr;
    const Slot& slot = s[id.index];
    if (slot.generation != id.generation) return nullptr;
    componentsRemoved = slot.componentsRemoved;
    return slot.object;
  }
  /// Counts a component taken off the live object of `id`.
  static void componentRemoved(ObjectId id) {
    auto& s = slots();
    if (id.index < s.size() && s[id.index].generation == id.generation)
      ++s[id.index].componentsRemoved;
  }

 private:
  struct Slot {
    GameObject* object = nullptr;
    uint32_t generation = 0;
    uint32_t componentsRemoved = 0;  // lets component handles skip a search of the object
  };
  static std::vector<Slot>& slots();
  static std::vector<uint32_t>& freeList();
};

}  // namespace platform

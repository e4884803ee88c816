#include "platform/core/ObjectId.h"

namespace platform {

// Never destroyed: scenes held by other statics (the prefab library) free their objects during
// static destruction, after this table would otherwise be gone.
std::vector<ObjectRegistry::Slot>& ObjectRegistry::slots() {
  static auto* table = new std::vector<Slot>();
  return *table;
}

std::vector<uint32_t>& ObjectRegistry::freeList() {
  static auto* free = new std::vector<uint32_t>();
  return *free;
}

ObjectId ObjectRegistry::add(GameObject* object) {
  auto& s = slots();
  auto& free = freeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  Slot& slot = s[index];
  slot.object = object;
  slot.generation += 1;
  if (slot.generation == 0) slot.generation = 1;  // never hand out the null generation
  return {index, slot.generation};
}

void ObjectRegistry::remove(ObjectId id) {
  auto& s = slots();
  if (id.index >= s.size() || s[id.index].generation != id.generation) return;
  s[id.index].object = nullptr;
  s[id.index].generation += 1;
  if (s[id.index].generation == 0) s[id.index].generation = 1;
  freeList().push_back(id.index);
}

}  // namespace platform

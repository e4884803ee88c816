#include "platform/core/InternedName.h"

#include <unordered_set>

namespace platform {

const std::string* InternedName::intern(std::string_view text) {
  // Never freed: objects of static scenes outlive every other static and may still point here.
  static auto* const kept = new std::unordered_set<std::string>();
  std::string key(text);
  auto it = kept->find(key);
  if (it == kept->end()) it = kept->insert(std::move(key)).first;
  return &*it;
}

}  // namespace platform

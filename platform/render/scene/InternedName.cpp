#include "platform/render/scene/InternedName.h"

#include <unordered_set>

namespace platform {

const std::string* InternedName::intern(std::string_view text) {
  // Never freed: components that outlive every other static may still point here.
  static auto* const kept = new std::unordered_set<std::string>();
  return &*kept->emplace(text).first;
}

}  // namespace platform

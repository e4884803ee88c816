#include "platform/services/AuthService.h"

#include <vector>

#include "platform/services/OnlineServices.h"

namespace platform {

AuthService& AuthService::instance() {
  return OnlineServices::auth();
}

AuthService::ListenerId AuthService::addStateChangedListener(Listener listener) {
  const ListenerId id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void AuthService::removeStateChangedListener(ListenerId id) {
  listeners_.erase(id);
}

void AuthService::setCurrentUser(std::optional<AuthUser> user) {
  user_ = std::move(user);
  // A listener may add or remove listeners; call the ones present now.
  std::vector<ListenerId> ids;
  for (const auto& [id, listener] : listeners_)
    ids.push_back(id);
  for (ListenerId id : ids) {
    auto found = listeners_.find(id);
    if (found == listeners_.end()) continue;
    Listener listener = found->second;
    listener();
  }
}

}  // namespace platform

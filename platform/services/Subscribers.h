#pragma once
// Handlers of one event, each known by the id it was added under. A handler may remove itself or
// another while the event is raised: a removed one that has not been called yet is skipped.

#include <functional>
#include <map>
#include <utility>

namespace platform {

template <class... Args>
class Subscribers {
 public:
  using Handler = std::function<void(Args...)>;

  /// Adds a handler; returns the id that removes it.
  int add(Handler handler) {
    const int id = nextId_++;
    handlers_[id] = std::move(handler);
    return id;
  }
  void remove(int id) { handlers_.erase(id); }
  void clear() { handlers_.clear(); }

  /// Calls every handler, in the order they were added.
  void raise(const Args&... args) {
    const std::map<int, Handler> handlers = handlers_;
    for (const auto& [id, handler] : handlers)
      if (handlers_.count(id) && handler) handler(args...);
  }

 private:
  std::map<int, Handler> handlers_;
  int nextId_ = 1;
};

}  // namespace platform

#pragma once
// The engine's deep-link event: the link that started the game and the links that reach the
// running game later (from a second start, see DeepLinkSocket). Only links of the game's own
// scheme, of bounded length and printable ASCII, are let through.

#include <functional>
#include <string>

#include "platform/services/Subscribers.h"

namespace platform {

/// Links that open the game.
class DeepLinks {
 public:
  using Handler = std::function<void(const std::string& url)>;

  static DeepLinks& instance();

  /// Longest link accepted, in bytes.
  static constexpr size_t kMaxLength = 512;
  /// The game's scheme.
  static constexpr const char* kScheme = "ironfield:";
  /// True for "ironfield:…" of printable ASCII without spaces, at most kMaxLength bytes.
  static bool isGameLink(const std::string& url);

  /// The link that started the game, "" when none.
  const std::string& launchLink() const { return launchLink_; }
  /// Set by the program from its command line (refused unless it is a game link).
  bool setLaunchLink(const std::string& url);

  /// Subscribes to the deep-link event; returns an id for unsubscribe.
  int subscribe(Handler handler);
  void unsubscribe(int id);
  /// Raises the deep-link event with `url` on the main thread; false (nothing raised) for a link
  /// that is not the game's.
  bool activate(const std::string& url);

  /// Forgets the launch link and every handler (tests).
  void reset();

 private:
  std::string launchLink_;
  Subscribers<std::string> handlers_;
};

}  // namespace platform

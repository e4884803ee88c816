#pragma once
// Opens the Halloween castle when the game is opened through a link whose text after the first
// "?" is "CastleHallowen", at launch or while it runs. One handler lives for the whole run: the
// first to wake becomes Instance and listens to the deep-link event; a copy brought by a reloaded
// scene removes itself. Objects in this engine end with their scene, so the run-long part (the
// subscription and the last link) is kept with Instance's static state and carries on after the
// handler's scene has closed.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// The deep-link handler.
class ProcessDeepLinkMngr : public platform::Behaviour {
 public:
  /// The one living handler; none at start.
  static inline platform::Ref<ProcessDeepLinkMngr> Instance;
  /// The last link received, or "[none]".
  std::string deeplinkURL;

  template <class V>
  void visit(V& v) {
    v("deeplinkURL", deeplinkURL);
  }

  /// Remembers the link and opens the castle when it names it.
  void onDeepLinkActivated(const std::string& url);

  /// The scene a link's text after the first "?" must name.
  static constexpr const char* kCastleScene = "CastleHallowen";

  /// Forgets the run's handler, subscription and last link (tests: a new run).
  static void resetRun();

 protected:
  void awake() override;

 private:
  // Handles a link whether or not a handler object lives at the moment.
  static void handle(const std::string& url);
  // Keeps the link for the run and opens the castle when the link names it.
  static void follow(const std::string& url);
};

}  // namespace game

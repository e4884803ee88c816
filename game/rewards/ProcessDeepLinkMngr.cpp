#include "game/rewards/ProcessDeepLinkMngr.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/services/DeepLinks.h"

namespace game {

namespace {

// The run-long state: the deep-link subscription and the last link seen.
struct Run {
  int subscription = 0;
  std::string lastLink;
};
Run& run() {
  static Run state;
  return state;
}

}  // namespace

void ProcessDeepLinkMngr::awake() {
  if (ProcessDeepLinkMngr* other = Instance.get(); other && other != this) {
    scene().destroy(&gameObject());
    return;
  }
  Instance = this;
  if (run().subscription) {
    // A handler of this run woke before, in a scene since closed: this one takes its place.
    deeplinkURL = run().lastLink;
    return;
  }
  run().subscription = platform::DeepLinks::instance().subscribe(&ProcessDeepLinkMngr::handle);
  const std::string& launch = platform::DeepLinks::instance().launchLink();
  if (!launch.empty())
    onDeepLinkActivated(launch);
  else
    deeplinkURL = run().lastLink = "[none]";
}

void ProcessDeepLinkMngr::handle(const std::string& url) {
  if (ProcessDeepLinkMngr* handler = Instance.get())
    handler->onDeepLinkActivated(url);
  else
    follow(url);
}

void ProcessDeepLinkMngr::onDeepLinkActivated(const std::string& url) {
  deeplinkURL = url;
  follow(url);
}

void ProcessDeepLinkMngr::follow(const std::string& url) {
  run().lastLink = url;
  // The piece between the first and the second "?"; a link without "?" has none.
  const size_t first = url.find('?');
  if (first == std::string::npos) return;
  const size_t second = url.find('?', first + 1);
  const std::string piece =
      url.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (piece == kCastleScene) platform::SceneManager::instance().loadScene(kCastleScene);
}

void ProcessDeepLinkMngr::resetRun() {
  if (run().subscription) platform::DeepLinks::instance().unsubscribe(run().subscription);
  run() = Run{};
  Instance = nullptr;
}

}  // namespace game

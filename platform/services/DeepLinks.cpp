#include "platform/services/DeepLinks.h"

#include <cstring>

#include <spdlog/spdlog.h>

namespace platform {

DeepLinks& DeepLinks::instance() {
  static DeepLinks* links = new DeepLinks;  // handlers may unsubscribe at exit
  return *links;
}

bool DeepLinks::isGameLink(const std::string& url) {
  if (url.size() > kMaxLength || url.rfind(kScheme, 0) != 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

bool DeepLinks::setLaunchLink(const std::string& url) {
  if (!isGameLink(url)) return false;
  launchLink_ = url;
  return true;
}

int DeepLinks::subscribe(Handler handler) {
  return handlers_.add(std::move(handler));
}

void DeepLinks::unsubscribe(int id) {
  handlers_.remove(id);
}

bool DeepLinks::activate(const std::string& url) {
  if (!isGameLink(url)) {
    spdlog::warn("Ignored a link that is not one of the game's ({} bytes)", url.size());
    return false;
  }
  handlers_.raise(url);
  return true;
}

void DeepLinks::reset() {
  launchLink_.clear();
  handlers_.clear();
}

}  // namespace platform

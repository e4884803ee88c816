#pragma once
// Stands in for the player's browser while it lives: the links the game asks to open are kept.

#include <string>
#include <vector>

#include "platform/services/UrlOpener.h"

namespace services_test {

/// Records the links opened, in order.
struct RecordedBrowser {
  std::vector<std::string> opened;
  bool opens = true;  ///< what the browser answers

  RecordedBrowser() {
    platform::UrlOpener::install([this](const std::string& url) {
      opened.push_back(url);
      return opens;
    });
  }
  ~RecordedBrowser() { platform::UrlOpener::install(nullptr); }
  RecordedBrowser(const RecordedBrowser&) = delete;
  RecordedBrowser& operator=(const RecordedBrowser&) = delete;
};

}  // namespace services_test

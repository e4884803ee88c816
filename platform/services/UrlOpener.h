#pragma once
// Opens a web link in the player's browser through xdg-open, started directly with the link as
// its one argument (no shell reads it). Only well-formed http and https links of bounded length
// are opened; tests install a recorder in place of the browser.

#include <functional>
#include <string>

namespace platform {

/// The player's browser.
class UrlOpener {
 public:
  using Opener = std::function<bool(const std::string& url)>;

  UrlOpener() = delete;

  /// Longest link opened, in bytes.
  static constexpr size_t kMaxLength = 2048;

  /// True for an http or https link of printable ASCII without spaces, at most kMaxLength bytes.
  static bool isOpenable(const std::string& url);
  /// Opens `url` when it is openable; false when refused or when the browser could not start.
  static bool open(const std::string& url);
  /// Replaces the way links are opened (tests); empty restores xdg-open.
  static void install(Opener opener);
};

}  // namespace platform

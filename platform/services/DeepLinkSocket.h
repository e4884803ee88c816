#pragma once
// How a second start of the game hands its link to the one already running: a Unix socket in the
// user's runtime folder ($XDG_RUNTIME_DIR/ironfield.sock, mode 0600). The running game accepts a
// link only from a process of the same user, reads at most one link of bounded length, checks it
// is a game link and raises the deep-link event with it between frames.

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace platform {

/// The running game's end of the socket.
class DeepLinkSocket {
 public:
  DeepLinkSocket() = default;
  ~DeepLinkSocket();
  DeepLinkSocket(const DeepLinkSocket&) = delete;
  DeepLinkSocket& operator=(const DeepLinkSocket&) = delete;

  /// $IRONFIELD_LINK_SOCKET when set; else, outside the test runner, ironfield.sock in
  /// $XDG_RUNTIME_DIR; empty when there is none.
  static std::filesystem::path defaultPath();

  /// Hands `url` to the game listening at `path`; true once it has taken it.
  static bool sendToRunning(const std::filesystem::path& path, const std::string& url);

  /// Listens at `path` (a stale socket left by a crash is replaced; a live one is left alone and
  /// false returned). Links received are raised on the main thread.
  bool listen(const std::filesystem::path& path);
  /// Stops listening and removes the socket file.
  void close();
  bool listening() const { return fd_ >= 0; }

 private:
  void serve();

  std::filesystem::path path_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};  // written to stop the thread
  std::thread thread_;
};

}  // namespace platform

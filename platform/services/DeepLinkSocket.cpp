#include "platform/services/DeepLinkSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <spdlog/spdlog.h>

#include "platform/services/DeepLinks.h"
#include "platform/services/MainThreadQueue.h"

namespace platform {

namespace {

// Milliseconds a connection may take to say its link; a silent one is dropped.
constexpr int kReadTimeoutMs = 1000;

bool addressOf(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.empty() || text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

int connectTo(const std::filesystem::path& path) {
  sockaddr_un address;
  if (!addressOf(path, address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads up to a newline or the end, at most `limit` bytes; false when it is longer or too slow.
bool readLine(int fd, size_t limit, std::string& line) {
  line.clear();
  char buffer[256];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kReadTimeoutMs) <= 0) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') return true;
      if (line.size() >= limit) return false;
      line.push_back(buffer[i]);
    }
  }
}

}  // namespace

std::filesystem::path DeepLinkSocket::defaultPath() {
  if (const char* path = std::getenv("IRONFIELD_LINK_SOCKET"); path && *path) return path;
  // Tests run many games at once: none of them talks to the player's running game.
  if (std::getenv("IRONFIELD_TEST")) return {};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  return std::filesystem::path(runtime) / "ironfield.sock";
}

bool DeepLinkSocket::sendToRunning(const std::filesystem::path& path, const std::string& url) {
  const int fd = connectTo(path);
  if (fd < 0) return false;
  std::string answer;
  const bool taken = writeAll(fd, url + "\n") && readLine(fd, 16, answer) && answer == "ok";
  ::close(fd);
  return taken;
}

DeepLinkSocket::~DeepLinkSocket() {
  close();
}

bool DeepLinkSocket::listen(const std::filesystem::path& path) {
  close();
  sockaddr_un address;
  if (!addressOf(path, address)) return false;
  // A game already listens there: it keeps the socket.
  if (const int live = connectTo(path); live >= 0) {
    ::close(live);
    return false;
  }
  ::unlink(path.c_str());  // left by a game that crashed
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  // Created for the user alone before anyone can connect.
  const mode_t old = umask(0077);
  const bool bound = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(old);
  if (!bound || ::listen(fd_, 4) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    spdlog::warn("Links from a second start cannot reach this game: {} ({})", path.string(),
                 std::strerror(errno));
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  chmod(path.c_str(), 0600);
  path_ = path;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void DeepLinkSocket::serve() {
  while (true) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Only the player's own processes may steer the game.
    ucred peer{};
    socklen_t size = sizeof peer;
    std::string url;
    const bool sameUser =
        getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    const bool accepted =
        sameUser && readLine(client, DeepLinks::kMaxLength, url) && DeepLinks::isGameLink(url);
    // Queued before the answer: once the sender hears "ok", the next drain raises its link.
    if (accepted) {
      MainThreadQueue::instance().post([url] { DeepLinks::instance().activate(url); });
    } else {
      MainThreadQueue::instance().post(
          [] { spdlog::warn("Refused a link handed over by another process"); });
    }
    writeAll(client, accepted ? "ok\n" : "refused\n");
    ::close(client);
  }
}

void DeepLinkSocket::close() {
  if (thread_.joinable()) {
    const char stop = 1;
    (void)!write(wake_[1], &stop, 1);
    thread_.join();
  }
  for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace platform

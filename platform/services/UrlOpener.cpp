#include "platform/services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <spdlog/spdlog.h>

extern char** environ;

namespace platform {

namespace {

UrlOpener::Opener& installed() {
  static UrlOpener::Opener opener;
  return opener;
}

bool startXdgOpen(const std::string& url) {
  // An argument vector, not a command line: the link reaches xdg-open as one argument, whatever
  // it contains (and, starting with "http", it is never read as an option).
  std::string program = "xdg-open";
  std::string link = url;
  char* argv[] = {program.data(), link.data(), nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    spdlog::warn("The browser could not be started (xdg-open: {})", std::strerror(error));
    return false;
  }
  // Some desktops keep xdg-open running as long as the browser: it is reaped off the main thread,
  // so the game never waits for it and no zombie stays.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool UrlOpener::isOpenable(const std::string& url) {
  if (url.size() > kMaxLength) return false;
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web) return false;
  const size_t start = url.find("://") + 3;
  if (start >= url.size() || url[start] == '/') return false;  // a host is needed
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

bool UrlOpener::open(const std::string& url) {
  if (!isOpenable(url)) {
    spdlog::warn("Not opening a link that is not a plain web address");
    return false;
  }
  return installed() ? installed()(url) : startXdgOpen(url);
}

void UrlOpener::install(Opener opener) {
  installed() = std::move(opener);
}

}  // namespace platform

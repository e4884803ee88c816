#include "platform/services/SessionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

namespace platform {

std::optional<StoredSession> SessionFile::load() const {
  if (path_.empty()) return std::nullopt;
  std::ifstream in(path_);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) {
    spdlog::warn("The kept session in {} cannot be read; sign in again", path_.string());
    return std::nullopt;
  }
  StoredSession session;
  try {
    session.backend = doc.at("backend").get<std::string>();
    session.token = doc.at("token").get<std::string>();
    const nlohmann::json& user = doc.at("user");
    session.user.userId = user.at("userId").get<std::string>();
    session.user.displayName = user.value("displayName", "");
    session.user.email = user.value("email", "");
    session.user.anonymous = user.value("anonymous", false);
  } catch (const nlohmann::json::exception&) {
    spdlog::warn("The kept session in {} cannot be read; sign in again", path_.string());
    return std::nullopt;
  }
  if (session.token.empty() || session.user.userId.empty()) return std::nullopt;
  return session;
}

bool SessionFile::save(const StoredSession& session) const {
  if (path_.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  const nlohmann::json doc = {
      {"backend", session.backend},
      {"token", session.token},
      {"user",
       {{"userId", session.user.userId},
        {"displayName", session.user.displayName},
        {"email", session.user.email},
        {"anonymous", session.user.anonymous}}},
  };
  const std::string text = doc.dump();
  const std::filesystem::path temporary = path_.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) {
    spdlog::error("Cannot keep the session in {}", path_.string());
    return false;
  }
  // The mode given to open() is reduced by the umask, and an existing file keeps its own.
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), path_.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    spdlog::error("Cannot keep the session in {}", path_.string());
  }
  return ok;
}

void SessionFile::remove() const {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace platform

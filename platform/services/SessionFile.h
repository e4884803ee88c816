#pragma once
// The signed-in session kept in the data folder between runs: which service it belongs to, the
// session token and the account as last seen. The file is readable by the player's account only
// (mode 0600); no password is ever in it.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/AuthService.h"

namespace platform {

/// A session as kept between runs.
struct StoredSession {
  std::string backend;  ///< "embedded" or the server's URL: a session only counts for its service
  std::string token;
  AuthUser user;
};

/// The session file; an empty path keeps nothing.
class SessionFile {
 public:
  SessionFile() = default;
  explicit SessionFile(std::filesystem::path path) : path_(std::move(path)) {}

  /// The kept session; none when there is none or the file cannot be read.
  std::optional<StoredSession> load() const;
  /// Replaces the kept session (written to a temporary file, then renamed); false on failure.
  bool save(const StoredSession& session) const;
  /// Forgets the kept session.
  void remove() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform

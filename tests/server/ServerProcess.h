#pragma once
// Runs the real ironfield-server executable on a free loopback port for a test, over a fresh
// SQLite file or a fresh PostgreSQL database, and speaks HTTP to it.

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace server_test {

enum class Backend { Sqlite, Postgres };

/// Names the backend in test output.
inline void PrintTo(Backend backend, std::ostream* out) {
  *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

/// Base URL of the throwaway PostgreSQL server that script/test starts, from
/// IRONFIELD_TEST_POSTGRES ("postgresql://USER@127.0.0.1:PORT"); empty when none runs.
std::string postgresServer();

/// A database for one test: a file in a scratch folder or a new PostgreSQL database, removed at
/// the end.
class ScratchDatabase {
 public:
  explicit ScratchDatabase(Backend backend);
  ~ScratchDatabase();
  /// The --db value.
  const std::string& url() const { return url_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  Backend backend_;
  std::filesystem::path folder_;
  std::string name_;
  std::string url_;
};

/// One answer: status, parsed JSON body (null when empty or not JSON) and headers.
struct Reply {
  int status = 0;
  nlohmann::json body;
  httplib::Headers headers;
};

/// A signed-in client: its account id and bearer token.
struct Player {
  std::string id;
  std::string token;
};

class ServerProcess {
 public:
  /// Starts the server on `databaseUrl` with extra options; fails the test when it does not come
  /// up. Mail goes to `outbox`. With --tls-cert among the options requests go over HTTPS.
  ServerProcess(const std::string& databaseUrl, const std::filesystem::path& outbox,
                std::vector<std::string> extraArgs = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  bool running() const { return pid_ > 0; }
  /// SIGKILL, no chance to clean up.
  void kill();
  /// SIGTERM and wait.
  void stop();

  /// One request; `token` empty sends no Authorization header.
  Reply call(const std::string& method, const std::string& path,
             const std::optional<nlohmann::json>& body = std::nullopt,
             const std::string& token = "") const;
  /// Sends raw bytes and returns the one answer that came back (empty when the server closed
  /// the connection or 3 s passed). `endAfterSending` closes the sending side after the bytes.
  std::string raw(const std::string& bytes, bool endAfterSending = false) const;
  /// Sends raw bytes and returns everything that came back until the server closed the
  /// connection (or 3 s passed without a byte).
  std::string rawUntilClosed(const std::string& bytes) const;
  /// A new anonymous account, signed in.
  Player anonymous() const;
  /// The server's log so far (for failure messages).
  std::string log() const;

 private:
  int port_ = 0;
  std::string base_;  // http:// or https:// (with --tls-cert) and the address
  pid_t pid_ = -1;
  std::filesystem::path logFile_;

  std::string exchange(const std::string& bytes, bool endAfterSending, bool untilClosed) const;
};

}  // namespace server_test

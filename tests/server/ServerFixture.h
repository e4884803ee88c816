#pragma once
// The fixture every server test uses: a scratch database on the backend under test and the real
// server over it. Tests run once on SQLite and once on PostgreSQL (skipped when no PostgreSQL
// server was given).

#include <gtest/gtest.h>

#include <memory>

#include "ServerProcess.h"
#include "server/Crypto.h"
#include "server/Database.h"

namespace server_test {

class ServerFixture : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Postgres && postgresServer().empty())
      GTEST_SKIP() << "IRONFIELD_TEST_POSTGRES is not set, so the PostgreSQL half is skipped "
                      "(script/test starts a throwaway PostgreSQL server and sets it)";
    database_ = std::make_unique<ScratchDatabase>(GetParam());
  }

  /// Starts (or restarts) the server with these extra options.
  ServerProcess& start(std::vector<std::string> extraArgs = {}) {
    server_.reset();
    server_ = std::make_unique<ServerProcess>(database_->url(), outbox(), std::move(extraArgs));
    return *server_;
  }
  /// A second server on the same database.
  std::unique_ptr<ServerProcess> another() {
    return std::make_unique<ServerProcess>(database_->url(), outbox());
  }

  std::filesystem::path outbox() const { return database_->folder() / "outbox"; }

  /// Runs one statement on the test's database directly (to age tokens).
  void sql(const std::string& statement, const std::vector<server::SqlValue>& params) {
    server::Database direct(server::DatabaseUrl::parse(database_->url()), 1);
    direct.write([&](server::SqlConnection& connection) { connection.query(statement, params); });
  }
  /// Makes a session token expired, as if its lifetime had passed.
  void expire(const std::string& token) {
    server::initCrypto();
    sql("UPDATE sessions SET expires_at = 1 WHERE token_hash = $1", {server::tokenHash(token)});
  }

  std::unique_ptr<ScratchDatabase> database_;
  std::unique_ptr<ServerProcess> server_;
};

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

#define IRONFIELD_SERVER_BACKENDS(Suite)                                               \
  INSTANTIATE_TEST_SUITE_P(                                                            \
      Backends, Suite,                                                                 \
      ::testing::Values(server_test::Backend::Sqlite, server_test::Backend::Postgres), \
      server_test::backendName)

}  // namespace server_test

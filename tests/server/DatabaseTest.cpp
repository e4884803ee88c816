// The SQLite write path under a steady stream of writes beside readers: every write lands and the
// write-ahead log stays bounded instead of growing with every commit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/Database.h"

namespace server_test {
namespace {

using server::Database;
using server::DatabaseUrl;
using server::SqlConnection;

TEST(SqliteDatabaseTest, TheLogStaysBoundedUnderSteadyWritesBesideReaders) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("ironfield-db-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "armys.db";
  constexpr int kRestartFrames = 64;
  constexpr int kWriters = 4, kWritesEach = 200;
  {
    Database database(DatabaseUrl::parse("sqlite:" + file.string()), 4, kRestartFrames);
    std::atomic<bool> writing = true;
    std::thread reader([&] {
      while (writing) {
        database.read([](SqlConnection& connection) {
          connection.query("SELECT count(*) FROM armys WHERE \"ArmyLevel\" >= 0");
        });
      }
    });
    // Rows of about a kilobyte each, as a published army is, spread over the table.
    const std::string army(1000, '7');
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        for (int i = 0; i < kWritesEach; ++i) {
          database.write([&](SqlConnection& connection) {
            connection.query(
                "INSERT INTO armys (id, \"ArmyLevel\", \"ArmyArray\") VALUES ($1, $2, $3)",
                {"army" + std::to_string(i * kWriters + w), std::int64_t{i}, army});
          });
        }
      });
    }
    for (auto& writer : writers)
      writer.join();
    writing = false;
    reader.join();

    std::int64_t rows = 0;
    database.read([&](SqlConnection& connection) {
      rows = server::cellInt(connection.query("SELECT count(*) FROM armys")[0][0]);
    });
    EXPECT_EQ(rows, kWriters * kWritesEach);
    // Left alone, the log would hold every page of every commit (megabytes here); restarted, it
    // holds the bound and the batch or two written before a restart could run.
    const auto logBytes = fs::file_size(fs::path(file.string() + "-wal"));
    EXPECT_LT(logBytes, 4u * kRestartFrames * 4096) << "log of " << logBytes << " bytes";
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace server_test

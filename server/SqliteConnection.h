#pragma once
// SqlConnection over one SQLite file in WAL mode with full synchronous commits.

#include <map>
#include <memory>
#include <string>

#include "server/Sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// One SQLite connection; prepared statements are kept per statement text.
class SqliteConnection : public SqlConnection {
 public:
  /// Opens (creating the file and its folders) the database at `path`; throws SqlError on failure.
  /// The `writer` connection gets a large page cache; others read through a memory map.
  explicit SqliteConnection(const std::string& path, bool writer = false);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params = {}) override;
  void begin(bool forWrite) override;
  void commit() override;
  void rollback() override;
  SqlDialect dialect() const override { return SqlDialect::Sqlite; }

  /// Frames in the write-ahead log after this connection's last commit.
  int walFrames() const { return walFrames_; }
  /// Copies the whole log into the database file, waiting (up to the busy timeout) for readers
  /// of older snapshots to finish, so the next commit writes the log from its start again. True
  /// when the log was fully copied.
  bool checkpointAndRestart();

 private:
  sqlite3_stmt* prepare(std::string_view sql);
  [[noreturn]] void fail(std::string_view sql, int code);

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  int walFrames_ = 0;
};

}  // namespace server

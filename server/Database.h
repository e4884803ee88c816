#pragma once
// The server's database: a pool of connections to SQLite or PostgreSQL, the schema brought up to
// date at opening, and a write path where every write is one durable transaction.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Sql.h"
#include "server/SqliteConnection.h"

namespace server {

/// Where the database lives, parsed from --db: "sqlite:PATH" or "postgresql://...".
struct DatabaseUrl {
  SqlDialect dialect = SqlDialect::Sqlite;
  std::string target;  // the SQLite path or the full PostgreSQL URL
  /// Parses `text`; throws std::invalid_argument with a message naming the accepted forms.
  static DatabaseUrl parse(const std::string& text);
};

/// A database with its connection pool. Thread-safe.
class Database {
 public:
  /// Frames (4 KiB pages) the SQLite write-ahead log may hold before the writer restarts it:
  /// about 32 MiB.
  static constexpr int kWalRestartFrames = 8192;

  /// Connects and creates or migrates the schema; throws SqlError when the database is unusable.
  /// `poolSize` bounds the open connections (readers wait for a free one).
  Database(const DatabaseUrl& url, int poolSize, int walRestartFrames = kWalRestartFrames);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  SqlDialect dialect() const { return dialect_; }

  /// Runs `work` on a pooled connection outside any explicit transaction (reads, or one
  /// statement).
  void read(const std::function<void(SqlConnection&)>& work);
  /// Runs `work` in one transaction that is committed, and durable, before this returns. When
  /// `work` throws nothing it did is kept and the exception reaches the caller. On SQLite the
  /// writes of concurrent callers share one commit (one sync for many requests).
  void write(const std::function<void(SqlConnection&)>& work);

  /// The schema version this build creates.
  static int schemaVersion();

 private:
  struct Job;
  std::unique_ptr<SqlConnection> connect(bool writer = false);
  void migrate(SqlConnection& connection);
  void commitLoop();
  void checkpointLoop();

  DatabaseUrl url_;
  SqlDialect dialect_;
  int poolSize_;
  int walRestartFrames_;
  std::mutex poolMutex_;
  std::condition_variable poolFree_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  int open_ = 0;

  // SQLite group commit: one writer connection and a queue of pending writes.
  std::unique_ptr<SqliteConnection> writer_;
  std::mutex queueMutex_;
  std::condition_variable workQueued_;  // wakes the committer
  std::condition_variable stopAsked_;   // wakes the checkpointer
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::thread committer_;
  std::thread checkpointer_;  // copies the SQLite log into the database file in the background
};

}  // namespace server

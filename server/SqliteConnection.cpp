#include "server/SqliteConnection.h"

#include <sqlite3.h>

#include <filesystem>

namespace server {

std::int64_t cellInt(const std::optional<std::string>& cell) {
  if (!cell || cell->empty()) return 0;
  return std::stoll(*cell);
}

SqliteConnection::SqliteConnection(const std::string& path, bool writer) {
  std::filesystem::path file(path);
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError("cannot open SQLite database " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 10000);
  // WAL lets readers run beside the writer; FULL makes every commit durable when it returns.
  query("PRAGMA journal_mode=WAL", {});
  query("PRAGMA synchronous=FULL", {});
  query("PRAGMA foreign_keys=ON", {});
  query("PRAGMA mmap_size=268435456", {});
  if (writer) query("PRAGMA cache_size=-65536", {});  // 64 MiB
  // Checkpoints run on a connection of their own (Database), never inside a commit; the writer
  // only counts the log's frames, so it can restart the log before it grows without end.
  query("PRAGMA wal_autocheckpoint=0", {});
  if (writer) {
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
          static_cast<SqliteConnection*>(self)->walFrames_ = frames;
          return SQLITE_OK;
        },
        this);
  }
}

bool SqliteConnection::checkpointAndRestart() {
  int logFrames = 0, copied = 0;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, &logFrames, &copied);
  if (rc != SQLITE_OK) return false;
  walFrames_ = 0;
  return true;
}

SqliteConnection::~SqliteConnection() {
  for (auto& [text, statement] : statements_)
    sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void SqliteConnection::fail(std::string_view sql, int code) {
  int extended = sqlite3_extended_errcode(db_);
  bool unique = extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY;
  throw SqlError(std::string(sqlite3_errmsg(db_)) + " (code " + std::to_string(code) + ") in " +
                     std::string(sql.substr(0, 60)),
                 unique);
}

sqlite3_stmt* SqliteConnection::prepare(std::string_view sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  // Statement texts come from a small set, but a bound keeps a flood of field combinations from
  // growing the cache without end.
  if (statements_.size() >= kMaxStatements) {
    for (auto& [text, cached] : statements_)
      sqlite3_finalize(cached);
    statements_.clear();
  }
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) fail(sql, rc);
  statements_.emplace(std::string(sql), statement);
  return statement;
}

SqlRows SqliteConnection::query(std::string_view sql, const std::vector<SqlValue>& params) {
  sqlite3_stmt* statement = prepare(sql);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  for (std::size_t i = 0; i < params.size(); ++i) {
    std::string name = std::to_string(i + 1);
    name.insert(0, 1, '$');
    int index = sqlite3_bind_parameter_index(statement, name.c_str());
    if (index == 0) continue;
    const SqlValue& value = params[i];
    if (auto* number = std::get_if<std::int64_t>(&value)) {
      sqlite3_bind_int64(statement, index, *number);
    } else if (auto* text = std::get_if<std::string>(&value)) {
      sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                        SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(statement, index);
    }
  }
  SqlRows rows;
  for (;;) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(statement);
      fail(sql, rc);
    }
    int columns = sqlite3_column_count(statement);
    SqlRow row(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(statement, c) == SQLITE_NULL) continue;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      row[static_cast<std::size_t>(c)] =
          std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_reset(statement);
  return rows;
}

void SqliteConnection::begin(bool forWrite) {
  query(forWrite ? "BEGIN IMMEDIATE" : "BEGIN", {});
}

void SqliteConnection::commit() {
  query("COMMIT", {});
}

void SqliteConnection::rollback() {
  if (!sqlite3_get_autocommit(db_)) query("ROLLBACK", {});
}

}  // namespace server

#include "platform/store/PrefsStore.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace platform {

namespace {

// Another process (a tool, a second game window) may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

// No type affinity on `value`: SQLite keeps the INTEGER, REAL or TEXT that was bound. user_version
// numbers the layout, so a later one can tell which files to migrate.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;";

constexpr const char* kSelect = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

std::string errorText(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : "out of memory";
}

std::optional<std::filesystem::path>& instancePathOverride() {
  static std::optional<std::filesystem::path> path;
  return path;
}

std::unique_ptr<PrefsStore>& instanceSlot() {
  static std::unique_ptr<PrefsStore> store;
  return store;
}

std::mutex& instanceMutex() {
  static std::mutex mutex;
  return mutex;
}

const char* envOrNull(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

// One run of the select statement for a key; resets the statement when it goes out of scope.
class PrefsStore::Query {
 public:
  Query(sqlite3* db, sqlite3_stmt* statement, std::string_view key) : statement_(statement) {
    if (!statement_) return;
    int rc =
        sqlite3_bind_text(statement_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
      found_ = true;
    } else if (rc != SQLITE_DONE) {
      spdlog::error("PrefsStore: could not read \"{}\": {}", key, errorText(db));
    }
  }
  ~Query() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool found() const { return found_; }
  // A row whose type column is `type` (values written by another program may carry anything).
  bool holds(ValueType type) const {
    return found_ && sqlite3_column_int(statement_, 0) == static_cast<int>(type);
  }
  int valueType() const { return sqlite3_column_type(statement_, 1); }
  sqlite3_stmt* statement() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
  bool found_ = false;
};

PrefsStore::PrefsStore(std::filesystem::path path) : path_(std::move(path)) {
  if (!open()) {
    spdlog::error("PrefsStore: progress will not be kept this run");
    close();
  }
}

PrefsStore::~PrefsStore() {
  close();
}

bool PrefsStore::open() {
  const bool inMemory = path_ == kInMemory;
  if (path_.empty()) {
    spdlog::error("PrefsStore: no path (set IRONFIELD_PREFS, XDG_DATA_HOME or HOME)");
    return false;
  }
  if (!inMemory && path_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) {
      spdlog::error("PrefsStore: cannot create folder {}: {}", path_.parent_path().string(),
                    error.message());
      return false;
    }
  }

  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    spdlog::error("PrefsStore: cannot open {}: {}", path_.string(), errorText(db_));
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // The first statement is also the first read of the file: a file that is not a database fails
  // here.
  std::string journalMode;
  char* message = nullptr;
  const auto keepMode = [](void* out, int columns, char** values, char**) {
    if (columns > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
    return 0;
  };
  if (sqlite3_exec(db_, "PRAGMA journal_mode = WAL", keepMode, &journalMode, &message) !=
      SQLITE_OK) {
    spdlog::error("PrefsStore: cannot use {}: {}", path_.string(), message ? message : "");
    sqlite3_free(message);
    return false;
  }
  if (!inMemory && journalMode != "wal") {
    // Still durable with a rollback journal, only slower; happens on file systems without shared
    // memory support.
    spdlog::warn("PrefsStore: {} runs in journal mode \"{}\" instead of WAL", path_.string(),
                 journalMode);
  }

  // Durability: with WAL, synchronous=NORMAL syncs only at checkpoints, so a set that returned
  // survives a crash of the game but may be lost with the last few others on power loss or an OS
  // crash (phones die with a flat battery). FULL syncs the log on every commit: when a set returns
  // it is on storage. That costs one fsync per set, and sets are rare events (a purchase, a death
  // counter, a settings change), so the price is small.
  if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    spdlog::error("PrefsStore: cannot prepare {}: {}", path_.string(), message ? message : "");
    sqlite3_free(message);
    return false;
  }

  const auto prepare = [this](const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
           SQLITE_OK;
  };
  if (!prepare(kSelect, &select_) || !prepare(kUpsert, &upsert_) || !prepare(kDelete, &delete_) ||
      !prepare(kDeleteAll, &deleteAll_)) {
    spdlog::error("PrefsStore: cannot prepare statements for {}: {}", path_.string(),
                  errorText(db_));
    return false;
  }
  return true;
}

void PrefsStore::close() {
  for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

PrefsStore& PrefsStore::instance() {
  std::lock_guard lock(instanceMutex());
  auto& store = instanceSlot();
  if (!store) store = std::make_unique<PrefsStore>(instancePath());
  return *store;
}

void PrefsStore::setInstancePath(std::filesystem::path path) {
  std::lock_guard lock(instanceMutex());
  if (instanceSlot()) {
    spdlog::warn("PrefsStore: the store is already open at {}; {} applies from the next opening",
                 instanceSlot()->path().string(), path.string());
  }
  if (path.empty()) {
    instancePathOverride().reset();
  } else {
    instancePathOverride() = std::move(path);
  }
}

void PrefsStore::resetInstance() {
  std::lock_guard lock(instanceMutex());
  instanceSlot().reset();
  instancePathOverride().reset();
}

std::filesystem::path PrefsStore::instancePath() {
  if (instancePathOverride()) return *instancePathOverride();
  if (const char* path = envOrNull("IRONFIELD_PREFS")) return path;
  // Tests that forget to choose a store must not touch the player's progress.
  if (envOrNull("IRONFIELD_TEST")) return std::filesystem::path(kInMemory);
  return defaultPath();
}

std::filesystem::path PrefsStore::defaultPath() {
  std::filesystem::path dataHome;
  if (const char* xdg = envOrNull("XDG_DATA_HOME")) {
    dataHome = xdg;
  } else if (const char* home = envOrNull("HOME")) {
    dataHome = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return dataHome / "ironfield" / "prefs.sqlite";
}

bool PrefsStore::hasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return Query(db_, select_, key).found();
}

std::int32_t PrefsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
  std::lock_guard lock(mutex_);
  const Query query(db_, select_, key);
  if (!query.holds(ValueType::Int) || query.valueType() != SQLITE_INTEGER) return defaultValue;
  const sqlite3_int64 value = sqlite3_column_int64(query.statement(), 1);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return defaultValue;
  }
  return static_cast<std::int32_t>(value);
}

float PrefsStore::getFloat(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Query query(db_, select_, key);
  if (!query.holds(ValueType::Float)) return 0.0f;
  // SQLite stores a NaN as NULL.
  if (query.valueType() == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  if (query.valueType() != SQLITE_FLOAT) return 0.0f;
  // The double was widened from a float, so narrowing it back is exact.
  return static_cast<float>(sqlite3_column_double(query.statement(), 1));
}

std::string PrefsStore::getString(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Query query(db_, select_, key);
  if (!query.holds(ValueType::String) || query.valueType() != SQLITE_TEXT) return {};
  const auto* text = sqlite3_column_text(query.statement(), 1);
  const int size = sqlite3_column_bytes(query.statement(), 1);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

template <class BindValue>
bool PrefsStore::upsert(std::string_view key, ValueType type, BindValue bindValue) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;  // the open failure was logged once
  if (sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) !=
          SQLITE_OK ||
      sqlite3_bind_int(upsert_, 2, static_cast<int>(type)) != SQLITE_OK ||
      bindValue(upsert_, 3) != SQLITE_OK) {
    spdlog::error("PrefsStore: could not store \"{}\": {}", key, errorText(db_));
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return false;
  }
  return runWrite(upsert_, "store", key);
}

bool PrefsStore::setInt(std::string_view key, std::int32_t value) {
  return upsert(key, ValueType::Int, [value](sqlite3_stmt* s, int column) {
    return sqlite3_bind_int(s, column, value);
  });
}

bool PrefsStore::setFloat(std::string_view key, float value) {
  return upsert(key, ValueType::Float, [value](sqlite3_stmt* s, int column) {
    return sqlite3_bind_double(s, column, static_cast<double>(value));
  });
}

bool PrefsStore::setString(std::string_view key, std::string_view value) {
  return upsert(key, ValueType::String, [value](sqlite3_stmt* s, int column) {
    return sqlite3_bind_text(s, column, value.data(), static_cast<int>(value.size()),
                             SQLITE_STATIC);
  });
}

bool PrefsStore::deleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  if (sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) !=
      SQLITE_OK) {
    spdlog::error("PrefsStore: could not delete \"{}\": {}", key, errorText(db_));
    return false;
  }
  return runWrite(delete_, "delete", key);
}

bool PrefsStore::deleteAll() {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  return runWrite(deleteAll_, "delete", "every key");
}

bool PrefsStore::runWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    // Disk full, read-only file, lost lock: the game carries on, the value is not kept.
    spdlog::error("PrefsStore: could not {} \"{}\" in {}: {}", what, key, path_.string(),
                  errorText(db_));
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
}

bool PrefsStore::save() {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  if (path_ == kInMemory) return true;
  // Commits are already synced; the checkpoint copies the log into the main file and keeps it
  // short.
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    spdlog::error("PrefsStore: could not save {}: {}", path_.string(), errorText(db_));
    return false;
  }
  return true;
}

}  // namespace platform

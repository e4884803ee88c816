#include "platform/store/PrefsStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace platform {

namespace {

// How long opening and closing wait for another process (a tool, a second game window) that holds
// the write lock; while the game runs no call waits, changes wait in memory instead.
constexpr int kBusyTimeoutMs = 2000;
// How often changes that wait behind a lock are tried again.
constexpr std::chrono::milliseconds kRetryInterval{50};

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
  if (openFile()) return true;
  // A file that is not a database (or a damaged one) would fail on every later run too: keep it
  // for whoever wants to look at it and start a fresh store in its place.
  const int code = db_ ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_OK;
  if (inMemory || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) return false;
  if (!moveAside(code == SQLITE_NOTADB ? "not a database" : "damaged")) return false;
  return openFile();
}

bool PrefsStore::openFile() {
  close();
  readOnly_ = false;
  stopping_ = false;
  // A name starting with "file:" is a file name here, never an SQLite URI that could name another
  // file or an in-memory database.
  std::string name = path_.string();
  if (name.starts_with("file:")) name = "./" + name;
  if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    spdlog::error("PrefsStore: cannot open {}: {}", path_.string(), errorText(db_));
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Opening may wait a little for another program; after that no call waits (see commitLocked).
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  readOnly_ = sqlite3_db_readonly(db_, "main") == 1;

  char* message = nullptr;
  const auto fail = [&](std::string_view what) {
    spdlog::error("PrefsStore: cannot {} {}: {}", what, path_.string(),
                  message ? message : errorText(db_));
    sqlite3_free(message);
    return false;
  };
  // The first statement is also the first read of the file: a file that is not a database fails
  // here. It only reads, so a write lock held by another program does not stop it.
  int version = 0;
  const auto keepInt = [](void* out, int columns, char** values, char**) {
    if (columns > 0 && values[0]) *static_cast<int*>(out) = std::atoi(values[0]);
    return 0;
  };
  if (sqlite3_exec(db_, "PRAGMA user_version", keepInt, &version, &message) != SQLITE_OK) {
    return fail("read");
  }

  if (readOnly_) {
    if (version == 0) {
      spdlog::error("PrefsStore: {} is read-only and holds no progress", path_.string());
      return false;
    }
    spdlog::error(
        "PrefsStore: {} is read-only: progress is read, but nothing earned this run will be "
        "kept (make the file writable to keep it)",
        path_.string());
  } else {
    std::string journalMode;
    const auto keepMode = [](void* out, int columns, char** values, char**) {
      if (columns > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
      return 0;
    };
    if (sqlite3_exec(db_, "PRAGMA journal_mode = WAL", keepMode, &journalMode, &message) !=
        SQLITE_OK) {
      return fail("use");
    }
    if (path_ != kInMemory && journalMode != "wal") {
      // Still durable with a rollback journal, only slower; happens on file systems without
      // shared memory support.
      spdlog::warn("PrefsStore: {} runs in journal mode \"{}\" instead of WAL", path_.string(),
                   journalMode);
    }
    // Durability: with WAL, synchronous=NORMAL syncs only at checkpoints, so a set that returned
    // survives a crash of the game but may be lost with the last few others on power loss or an
    // OS crash (phones die with a flat battery). FULL syncs the log on every commit: when a set
    // returns it is on storage. That costs one fsync per commit, and commits are rare events (a
    // purchase, a death counter, a settings change), so the price is small.
    if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, &message) != SQLITE_OK) {
      return fail("prepare");
    }
    // Only a new file is written at opening, so a store another program holds locked still opens.
    if (version == 0 && sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
      return fail("prepare");
    }
  }

  const auto prepare = [this](const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
           SQLITE_OK;
  };
  if (!prepare(kSelect, &select_) || !prepare(kUpsert, &upsert_) || !prepare(kDelete, &delete_) ||
      !prepare(kDeleteAll, &deleteAll_)) {
    return fail("prepare statements for");
  }
  sqlite3_busy_timeout(db_, 0);
  return true;
}

bool PrefsStore::moveAside(std::string_view reason) {
  close();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path target = path_;
  target += std::string(".unreadable-") + stamp;
  for (int n = 2; std::filesystem::exists(target); ++n) {
    target = path_;
    target += std::string(".unreadable-") + stamp + "-" + std::to_string(n);
  }
  std::error_code error;
  std::filesystem::rename(path_, target, error);
  if (error) {
    spdlog::error("PrefsStore: {} is {} and cannot be moved aside: {}", path_.string(), reason,
                  error.message());
    return false;
  }
  // The log belongs to the old file; the shared-memory index is rebuilt from it.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path_;
    side += suffix;
    std::filesystem::path sideTarget = target;
    sideTarget += suffix;
    if (std::filesystem::exists(side, error)) std::filesystem::rename(side, sideTarget, error);
  }
  spdlog::error(
      "PrefsStore: {} is {}; it was moved to {} and a new, empty store was started (the earlier "
      "progress is in the moved file)",
      path_.string(), reason, target.string());
  return true;
}

void PrefsStore::close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (retry_.joinable()) retry_.join();

  // stopping_ stays set until the next opening, so the last try below starts no writer thread.
  std::lock_guard lock(mutex_);
  if (db_ && !pending_.empty() && !readOnly_) {
    // The last chance for changes that waited behind another program's lock.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    batchDepth_ = 0;
    if (commitLocked() != Outcome::Saved) {
      spdlog::error(
          "PrefsStore: {} stayed locked by another program; {} change(s) of this run "
          "could not be saved",
          path_.string(), pending_.size());
    }
  }
  pending_.clear();
  overlay_.clear();
  overlayCleared_ = false;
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

const std::optional<PrefsStore::Value>* PrefsStore::overlay(std::string_view key) const {
  const auto found = overlay_.find(key);
  return found == overlay_.end() ? nullptr : &found->second;
}

// A value of type T from the changes not yet stored; `shadowed` tells that the file must not be
// read for this key (a newer change or an emptied store hides it).
template <class T>
std::optional<T> PrefsStore::overlaid(std::string_view key, bool& shadowed) const {
  shadowed = overlayCleared_;
  const std::optional<Value>* value = overlay(key);
  if (!value) return std::nullopt;
  shadowed = true;
  if (*value && std::holds_alternative<T>(**value)) return std::get<T>(**value);
  return std::nullopt;
}

void PrefsStore::warnType(std::string_view key, std::string_view wanted) const {
  if (typeWarned_.contains(key)) return;
  typeWarned_.emplace(std::string(key), true);
  spdlog::warn(
      "PrefsStore: \"{}\" in {} does not hold {}; it reads as the default until it is "
      "next set",
      key, path_.string(), wanted);
}

std::size_t PrefsStore::pendingChanges() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

bool PrefsStore::hasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (const std::optional<Value>* value = overlay(key)) return value->has_value();
  if (overlayCleared_) return false;
  return Query(db_, select_, key).found();
}

std::int32_t PrefsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
  std::lock_guard lock(mutex_);
  bool shadowed = false;
  if (const auto value = overlaid<std::int32_t>(key, shadowed)) return *value;
  if (shadowed) return defaultValue;
  const Query query(db_, select_, key);
  if (!query.found()) return defaultValue;
  if (!query.holds(ValueType::Int) || query.valueType() != SQLITE_INTEGER) {
    warnType(key, "an int");
    return defaultValue;
  }
  const sqlite3_int64 value = sqlite3_column_int64(query.statement(), 1);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    warnType(key, "a 32-bit int");
    return defaultValue;
  }
  return static_cast<std::int32_t>(value);
}

float PrefsStore::getFloat(std::string_view key) const {
  std::lock_guard lock(mutex_);
  bool shadowed = false;
  if (const auto value = overlaid<float>(key, shadowed)) return *value;
  if (shadowed) return 0.0f;
  const Query query(db_, select_, key);
  if (!query.found()) return 0.0f;
  // SQLite stores a NaN as NULL.
  if (query.holds(ValueType::Float) && query.valueType() == SQLITE_NULL) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  if (!query.holds(ValueType::Float) || query.valueType() != SQLITE_FLOAT) {
    warnType(key, "a float");
    return 0.0f;
  }
  // The double was widened from a float, so narrowing it back is exact; a double from elsewhere
  // beyond the float range reads as an infinity, as a float would have stored it.
  return static_cast<float>(
      std::clamp(sqlite3_column_double(query.statement(), 1),
                 -static_cast<double>(std::numeric_limits<float>::infinity()),
                 static_cast<double>(std::numeric_limits<float>::infinity())));
}

std::string PrefsStore::getString(std::string_view key) const {
  std::lock_guard lock(mutex_);
  bool shadowed = false;
  if (auto value = overlaid<std::string>(key, shadowed)) return std::move(*value);
  if (shadowed) return {};
  const Query query(db_, select_, key);
  if (!query.found()) return {};
  // Readers of strings (the int-array decoding, names) report what they cannot use themselves.
  if (!query.holds(ValueType::String) || query.valueType() != SQLITE_TEXT) return {};
  const auto* text = sqlite3_column_text(query.statement(), 1);
  const int size = sqlite3_column_bytes(query.statement(), 1);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::pair<std::string, std::variant<std::int32_t, float, std::string>>>
PrefsStore::entries() const {
  // Keys and their types under the lock, then each value through its own getter.
  std::map<std::string, ValueType, std::less<>> keys;
  {
    std::lock_guard lock(mutex_);
    if (db_ && !overlayCleared_) {
      sqlite3_stmt* all = nullptr;
      if (sqlite3_prepare_v2(db_, "SELECT key, type FROM prefs", -1, &all, nullptr) == SQLITE_OK) {
        while (sqlite3_step(all) == SQLITE_ROW) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
          const int type = sqlite3_column_int(all, 1);
          if (text && type >= 0 && type <= 2)
            keys[std::string(text, static_cast<size_t>(sqlite3_column_bytes(all, 0)))] =
                static_cast<ValueType>(type);
        }
      }
      sqlite3_finalize(all);
    }
    for (const auto& [key, value] : overlay_) {
      if (!value)
        keys.erase(key);
      else
        keys[key] = static_cast<ValueType>(value->index());
    }
  }
  std::vector<std::pair<std::string, std::variant<std::int32_t, float, std::string>>> out;
  for (const auto& [key, type] : keys) {
    if (type == ValueType::Int)
      out.emplace_back(key, getInt(key));
    else if (type == ValueType::Float)
      out.emplace_back(key, getFloat(key));
    else
      out.emplace_back(key, getString(key));
  }
  return out;
}

bool PrefsStore::setInt(std::string_view key, std::int32_t value) {
  return change({std::string(key), Value(value)});
}

bool PrefsStore::setFloat(std::string_view key, float value) {
  return change({std::string(key), Value(value)});
}

bool PrefsStore::setString(std::string_view key, std::string_view value) {
  return change({std::string(key), Value(std::string(value))});
}

bool PrefsStore::deleteKey(std::string_view key) {
  return change({std::string(key), std::nullopt});
}

bool PrefsStore::deleteAll() {
  return change({std::string(), std::nullopt, true});
}

bool PrefsStore::change(Change change) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;  // the open failure was logged once
  if (change.all) {
    overlay_.clear();
    overlayCleared_ = true;
  } else {
    overlay_.insert_or_assign(change.key, change.value);
  }
  if (readOnly_) {
    // Kept for this run so the game goes on consistently; the player was told at opening.
    if (!readOnlyWarned_) {
      spdlog::error("PrefsStore: {} is read-only: \"{}\" and later changes are not kept",
                    path_.string(), change.all ? "every key" : change.key);
      readOnlyWarned_ = true;
    }
    return false;
  }
  pending_.push_back(std::move(change));
  if (batchDepth_ > 0) return true;
  return commitLocked() != Outcome::Failed;
}

bool PrefsStore::applyLocked(const Change& change) {
  sqlite3_stmt* statement = change.all ? deleteAll_ : change.value ? upsert_ : delete_;
  int rc = SQLITE_OK;
  if (!change.all) {
    rc = sqlite3_bind_text(statement, 1, change.key.data(), static_cast<int>(change.key.size()),
                           SQLITE_STATIC);
  }
  if (rc == SQLITE_OK && change.value) {
    const Value& value = *change.value;
    rc = sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
    if (rc == SQLITE_OK) {
      if (const auto* number = std::get_if<std::int32_t>(&value)) {
        rc = sqlite3_bind_int(statement, 3, *number);
      } else if (const auto* real = std::get_if<float>(&value)) {
        rc = sqlite3_bind_double(statement, 3, static_cast<double>(*real));
      } else {
        const std::string& text = std::get<std::string>(value);
        rc = sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()),
                               SQLITE_STATIC);
      }
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_OK;
}

PrefsStore::Outcome PrefsStore::commitLocked() {
  if (pending_.empty()) return Outcome::Saved;
  // No wait for the lock (the busy timeout is 0 while running): when another program holds it,
  // the changes stay pending and the writer thread tries again.
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; ok && i < pending_.size(); ++i)
    ok = applyLocked(pending_[i]);
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok) {
    if (lockWarned_) {
      spdlog::info("PrefsStore: {} is free again; {} waiting change(s) saved", path_.string(),
                   pending_.size());
      lockWarned_ = false;
    }
    pending_.clear();
    overlay_.clear();
    overlayCleared_ = false;
    return Outcome::Saved;
  }
  const int code = sqlite3_extended_errcode(db_) & 0xff;
  const std::string message = errorText(db_);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    if (!lockWarned_) {
      spdlog::warn(
          "PrefsStore: {} is locked by another program; {} change(s) are kept and saved "
          "as soon as it is free",
          path_.string(), pending_.size());
      lockWarned_ = true;
    }
    startRetries();
    return Outcome::Waiting;
  }
  // Disk full, a file made read-only, lost lock: the game carries on, these values are not kept.
  std::string keys;
  for (const Change& lost : pending_)
    keys +=
        (keys.empty() ? "\"" : ", \"") + (lost.all ? std::string("every key") : lost.key) + "\"";
  spdlog::error("PrefsStore: could not store {} in {}: {}", keys, path_.string(), message);
  pending_.clear();
  overlay_.clear();
  overlayCleared_ = false;
  return Outcome::Failed;
}

void PrefsStore::startRetries() {
  if (!retry_.joinable() && !stopping_) retry_ = std::thread([this] { retryLoop(); });
}

void PrefsStore::retryLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kRetryInterval);
    if (stopping_) break;
    if (!pending_.empty() && batchDepth_ == 0) commitLocked();
  }
}

bool PrefsStore::save() {
  std::lock_guard lock(mutex_);
  if (!db_ || readOnly_) return false;
  if (batchDepth_ == 0 && commitLocked() != Outcome::Saved) return false;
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

PrefsStore::Batch::Batch(PrefsStore& store) : store_(&store) {
  std::lock_guard lock(store.mutex_);
  ++store.batchDepth_;
}

PrefsStore::Batch::~Batch() {
  commit();
}

bool PrefsStore::Batch::commit() {
  if (!store_) return true;
  PrefsStore& store = *store_;
  store_ = nullptr;
  std::lock_guard lock(store.mutex_);
  if (--store.batchDepth_ > 0) return true;
  if (!store.db_ || store.readOnly_) return false;
  return store.commitLocked() != Outcome::Failed;
}

}  // namespace platform

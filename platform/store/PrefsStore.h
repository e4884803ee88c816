#pragma once
// The device's persistent key-value store: int, float and string values under case-sensitive keys,
// kept in one SQLite file. Failures never stop the game: they are logged, reads then give the
// type's default and sets return false.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// Persistent key-value store of the device (one SQLite file, WAL mode, every set durable on
/// return).
///
/// A key holds one value of one type; setting it with another type replaces value and type. Reading
/// a key with a getter of another type gives that getter's default, as for an absent key.
class PrefsStore {
 public:
  /// Path that keeps the store in memory only (nothing survives the store).
  static constexpr std::string_view kInMemory = ":memory:";

  /// Opens (creating file and folders if needed) the store at this path; on failure logs and stays
  /// usable with defaults.
  explicit PrefsStore(std::filesystem::path path);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The process-wide store, opened at first use at instancePath().
  static PrefsStore& instance();
  /// Path the process-wide store uses from its next opening (command line); empty clears the
  /// choice.
  static void setInstancePath(std::filesystem::path path);
  /// Closes and forgets the process-wide store and any path set for it (tests).
  static void resetInstance();
  /// Path the process-wide store opens: setInstancePath(), else $IRONFIELD_PREFS, else kInMemory
  /// under the test runner ($IRONFIELD_TEST), else the user data folder (defaultPath()).
  static std::filesystem::path instancePath();
  /// $XDG_DATA_HOME/ironfield/prefs.sqlite, else ~/.local/share/ironfield/prefs.sqlite; empty when
  /// neither variable is set.
  static std::filesystem::path defaultPath();

  /// True when the file is open; false after an open failure (reads give defaults, sets fail).
  bool isOpen() const { return db_ != nullptr; }
  /// Path given at construction.
  const std::filesystem::path& path() const { return path_; }

  /// True when the key holds a value of any type.
  bool hasKey(std::string_view key) const;
  /// The int under key; 0 when absent or not an int.
  std::int32_t getInt(std::string_view key) const { return getInt(key, 0); }
  /// The int under key; defaultValue when absent or not an int.
  std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const;
  /// The float under key; 0 when absent or not a float.
  float getFloat(std::string_view key) const;
  /// The string under key; empty when absent or not a string.
  std::string getString(std::string_view key) const;

  /// Stores an int under key; true once it is on storage.
  bool setInt(std::string_view key, std::int32_t value);
  /// Stores a float under key (exactly, NaN and infinities included); true once it is on storage.
  bool setFloat(std::string_view key, float value);
  /// Stores a string under key (any bytes); true once it is on storage.
  bool setString(std::string_view key, std::string_view value);
  /// Removes the key; true when it is gone (also when it was absent).
  bool deleteKey(std::string_view key);
  /// Removes every key.
  bool deleteAll();
  /// Flushes to storage now: writes the log back into the main file. Sets are durable without it.
  bool save();

 private:
  enum class ValueType : int { Int = 0, Float = 1, String = 2 };
  class Query;

  bool open();
  void close();
  template <class BindValue>
  bool upsert(std::string_view key, ValueType type, BindValue bindValue);
  bool runWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  // One connection and its statements are shared by every caller; calls are serialised.
  mutable std::mutex mutex_;
};

}  // namespace platform

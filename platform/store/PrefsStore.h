#pragma once
// The device's persistent key-value store: int, float and string values under case-sensitive keys,
// kept in one SQLite file. Failures never stop the game: they are logged, reads then give the
// type's default and sets return false.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// Persistent key-value store of the device (one SQLite file, WAL mode, every set durable on
/// return).
///
/// A key holds one value of one type; setting it with another type replaces value and type. Reading
/// a key with a getter of another type gives that getter's default, as for an absent key.
///
/// A set never waits for another program: when the file is locked, the change is kept in memory
/// (reads see it at once) and a writer thread commits it as soon as the lock is free, or at the
/// latest when the store closes. The sets of one game event go into one transaction through a
/// Batch, so a kill between them leaves all or none of them on storage.
class PrefsStore {
 public:
  /// Groups every set made while it lives into one transaction, committed when the outermost batch
  /// of the store ends (or by commit()).
  class Batch {
   public:
    explicit Batch(PrefsStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    /// Ends the batch now; true when its changes are on storage or queued behind a lock.
    bool commit();

   private:
    PrefsStore* store_;
  };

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
  /// True when the file could only be opened for reading: values are read, sets are kept for this
  /// run only and return false.
  bool isReadOnly() const { return readOnly_; }
  /// Changes waiting for another program to release its lock on the file.
  std::size_t pendingChanges() const;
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
  /// The string under key; empty when absent or not a string. A number getter that meets a value
  /// of another type (written by another program) logs one warning per key.
  std::string getString(std::string_view key) const;

  /// Stores an int under key; true once it is on storage (or queued behind another program's lock).
  bool setInt(std::string_view key, std::int32_t value);
  /// Stores a float under key (exactly, NaN and infinities included); true once it is on storage.
  bool setFloat(std::string_view key, float value);
  /// Stores a string under key (any bytes); true once it is on storage.
  bool setString(std::string_view key, std::string_view value);
  /// Removes the key; true when it is gone (also when it was absent).
  bool deleteKey(std::string_view key);
  /// Removes every key.
  bool deleteAll();
  /// Every key with its value, keys in byte order (what a saved replay starts from).
  std::vector<std::pair<std::string, std::variant<std::int32_t, float, std::string>>> entries()
      const;
  /// Flushes to storage now: commits what waits behind a lock if the lock is free, and writes the
  /// log back into the main file. Sets are durable without it.
  bool save();

 private:
  enum class ValueType : int { Int = 0, Float = 1, String = 2 };
  using Value = std::variant<std::int32_t, float, std::string>;
  // One change not yet on storage; an absent value deletes the key, an empty key with no value
  // deletes every key.
  struct Change {
    std::string key;
    std::optional<Value> value;
    bool all = false;
  };
  enum class Outcome { Saved, Waiting, Failed };
  class Query;

  bool open();
  bool openFile();
  void close();
  bool moveAside(std::string_view reason);
  bool change(Change change);
  Outcome commitLocked();
  bool applyLocked(const Change& change);
  void startRetries();
  void retryLoop();
  // The newest not yet stored change of key: nullopt when none, an empty value when deleted.
  const std::optional<Value>* overlay(std::string_view key) const;
  template <class T>
  std::optional<T> overlaid(std::string_view key, bool& shadowed) const;
  void warnType(std::string_view key, std::string_view wanted) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool readOnly_ = false;
  // Changes made but not yet committed (inside a batch or behind a lock), oldest first, and the
  // newest value of each key among them; readers look here before the file.
  std::vector<Change> pending_;
  std::map<std::string, std::optional<Value>, std::less<>> overlay_;
  bool overlayCleared_ = false;
  int batchDepth_ = 0;
  bool lockWarned_ = false;
  bool readOnlyWarned_ = false;
  mutable std::map<std::string, bool, std::less<>> typeWarned_;
  // Retries commits while another program holds the lock; started at the first lock.
  std::thread retry_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // One connection and its statements are shared by every caller; calls are serialised.
  mutable std::mutex mutex_;
};

}  // namespace platform

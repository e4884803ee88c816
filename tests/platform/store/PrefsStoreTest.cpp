#include "platform/store/PrefsStore.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ironfield-prefs-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    PrefsStore::resetInstance();
    fs::remove_all(dir_);
  }

  fs::path file(const std::string& name = "prefs.sqlite") const { return dir_ / name; }

  fs::path dir_;
};

// Collects the lines logged while it lives.
class CapturedLog {
 public:
  CapturedLog() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
    spdlog::default_logger()->sinks().push_back(sink_);
  }
  ~CapturedLog() {
    auto& sinks = spdlog::default_logger()->sinks();
    std::erase(sinks, sink_);
  }
  int errors() const { return count(spdlog::level::err); }
  int count(spdlog::level::level_enum level) const {
    int count = 0;
    for (const auto& line : sink_->last_raw())
      count += line.level == level;
    return count;
  }
  bool mentions(std::string_view text) const {
    for (const auto& line : sink_->last_formatted())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(PrefsStoreTest, ValuesOfEveryTypeSurviveReopening) {
  const std::vector<std::pair<std::string, std::int32_t>> ints = {
      {"zero", 0},
      {"minusOne", -1},
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
  };
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f},
      {"negative", -3.75f},
      {"smallestSubnormal", std::numeric_limits<float>::denorm_min()},
      {"largest", std::numeric_limits<float>::max()},
      {"infinity", std::numeric_limits<float>::infinity()},
  };
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"base64", "AQEAAAACAAAA"},
      {"utf8", "Ritter \xC3\xBC\xE2\x9A\x94"},
      {"embeddedNul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'x')},
  };
  {
    PrefsStore store(file());
    ASSERT_TRUE(store.isOpen());
    for (const auto& [key, value] : ints)
      EXPECT_TRUE(store.setInt(key, value)) << key;
    for (const auto& [key, value] : floats)
      EXPECT_TRUE(store.setFloat(key, value)) << key;
    for (const auto& [key, value] : strings)
      EXPECT_TRUE(store.setString(key, value)) << key;
    EXPECT_TRUE(store.setFloat("nan", std::numeric_limits<float>::quiet_NaN()));
  }
  PrefsStore store(file());
  ASSERT_TRUE(store.isOpen());
  for (const auto& [key, value] : ints)
    EXPECT_EQ(store.getInt(key), value) << key;
  for (const auto& [key, value] : floats)
    EXPECT_EQ(store.getFloat(key), value) << key;
  for (const auto& [key, value] : strings) {
    EXPECT_TRUE(store.hasKey(key)) << key;
    EXPECT_EQ(store.getString(key), value) << key;
  }
  EXPECT_TRUE(std::isnan(store.getFloat("nan")));
}

TEST_F(PrefsStoreTest, AbsentKeysReadAsDefaults) {
  PrefsStore store(file());
  EXPECT_FALSE(store.hasKey("playerGems"));
  EXPECT_EQ(store.getInt("playerGems"), 0);
  EXPECT_EQ(store.getInt("playerGems", 7), 7);
  EXPECT_EQ(store.getFloat("volume"), 0.0f);
  EXPECT_EQ(store.getString("UserId"), "");

  // The explicit default only stands in for an absent value, never for a stored 0.
  ASSERT_TRUE(store.setInt("playerGems", 0));
  EXPECT_EQ(store.getInt("playerGems", 7), 0);
}

TEST_F(PrefsStoreTest, KeysAreCaseSensitive) {
  PrefsStore store(file());
  ASSERT_TRUE(store.setInt("level", 3));
  EXPECT_FALSE(store.hasKey("Level"));
  EXPECT_EQ(store.getInt("Level"), 0);
}

TEST_F(PrefsStoreTest, ReadingAnotherTypeGivesThatTypesDefault) {
  PrefsStore store(file());
  ASSERT_TRUE(store.setFloat("camMoveSpeed", 2.5f));
  EXPECT_TRUE(store.hasKey("camMoveSpeed"));
  EXPECT_EQ(store.getInt("camMoveSpeed"), 0);
  EXPECT_EQ(store.getInt("camMoveSpeed", 9), 9);
  EXPECT_EQ(store.getString("camMoveSpeed"), "");

  // Setting with another type replaces the type as well.
  ASSERT_TRUE(store.setString("camMoveSpeed", "fast"));
  EXPECT_EQ(store.getFloat("camMoveSpeed"), 0.0f);
  EXPECT_EQ(store.getString("camMoveSpeed"), "fast");
  ASSERT_TRUE(store.setInt("camMoveSpeed", 4));
  EXPECT_EQ(store.getString("camMoveSpeed"), "");
  EXPECT_EQ(store.getInt("camMoveSpeed"), 4);
}

TEST_F(PrefsStoreTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllEveryKey) {
  {
    PrefsStore store(file());
    ASSERT_TRUE(store.setInt("volume", 1));
    ASSERT_TRUE(store.setFloat("ambientLight", 0.5f));
    ASSERT_TRUE(store.setString("UserId", "abc"));
    EXPECT_TRUE(store.deleteKey("volume"));
    EXPECT_TRUE(store.deleteKey("neverWritten"));
  }
  {
    PrefsStore store(file());
    EXPECT_FALSE(store.hasKey("volume"));
    EXPECT_EQ(store.getFloat("ambientLight"), 0.5f);
    EXPECT_EQ(store.getString("UserId"), "abc");
    EXPECT_TRUE(store.deleteAll());
  }
  PrefsStore store(file());
  EXPECT_FALSE(store.hasKey("ambientLight"));
  EXPECT_FALSE(store.hasKey("UserId"));
  // The store stays usable after being emptied.
  EXPECT_TRUE(store.setInt("level", 2));
  EXPECT_EQ(store.getInt("level"), 2);
}

TEST_F(PrefsStoreTest, ASetIsOnStorageBeforeTheStoreCloses) {
  PrefsStore writer(file());
  ASSERT_TRUE(writer.setInt("playerGems", 250));
  ASSERT_TRUE(writer.setString("userName", "Iron Wolves"));

  // A second connection sees only committed data; `writer` is neither saved nor closed.
  PrefsStore reader(file());
  EXPECT_EQ(reader.getInt("playerGems"), 250);
  EXPECT_EQ(reader.getString("userName"), "Iron Wolves");
  EXPECT_TRUE(writer.save());
}

TEST_F(PrefsStoreTest, CreatesMissingFoldersAndUsesWal) {
  const fs::path nested = dir_ / "a" / "b" / "prefs.sqlite";
  {
    PrefsStore store(nested);
    ASSERT_TRUE(store.isOpen());
    ASSERT_TRUE(store.setInt("level", 1));
  }
  ASSERT_TRUE(fs::exists(nested));

  // WAL is a property of the file, so another connection reads it back.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(nested.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

TEST_F(PrefsStoreTest, AStoreThatCannotOpenLogsAndGivesDefaults) {
  // A folder that cannot be created (its parent is a file).
  std::ofstream(file("blocker")) << "x";
  for (const fs::path& path : {file("blocker") / "prefs.sqlite"}) {
    SCOPED_TRACE(path.string());
    CapturedLog log;
    PrefsStore store(path);
    EXPECT_FALSE(store.isOpen());
    EXPECT_GE(log.errors(), 1);
    EXPECT_FALSE(store.setInt("playerGems", 5));
    EXPECT_FALSE(store.setFloat("volume", 1.0f));
    EXPECT_FALSE(store.setString("UserId", "x"));
    EXPECT_FALSE(store.hasKey("playerGems"));
    EXPECT_EQ(store.getInt("playerGems"), 0);
    EXPECT_EQ(store.getInt("playerGems", 3), 3);
    EXPECT_EQ(store.getString("UserId"), "");
    EXPECT_FALSE(store.deleteKey("playerGems"));
    EXPECT_FALSE(store.deleteAll());
    EXPECT_FALSE(store.save());
  }
}

TEST_F(PrefsStoreTest, AFailedWriteLogsAndTheStoreCarriesOn) {
  PrefsStore store(file());
  ASSERT_TRUE(store.setInt("playerGems", 40));

  // A file size limit makes the next large write fail as a full disk would.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool stored = true;
  {
    CapturedLog log;
    stored = store.setString("PlayerArmy", std::string(256 * 1024, 'A'));
    EXPECT_GE(log.errors(), 1);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(stored);
  EXPECT_FALSE(store.hasKey("PlayerArmy"));
  EXPECT_EQ(store.getInt("playerGems"), 40);
  EXPECT_TRUE(store.setInt("playerGems", 55));
  PrefsStore reopened(file());
  EXPECT_EQ(reopened.getInt("playerGems"), 55);
  EXPECT_FALSE(reopened.hasKey("PlayerArmy"));
}

TEST_F(PrefsStoreTest, InstanceOpensAtTheChosenPathAndResets) {
  PrefsStore::setInstancePath(file());
  ASSERT_TRUE(PrefsStore::instance().setInt("level", 4));
  EXPECT_EQ(PrefsStore::instance().path(), file());
  // Another path takes effect at the next opening: the open store stays until it is reset.
  PrefsStore::setInstancePath(file("other.sqlite"));
  EXPECT_EQ(PrefsStore::instance().path(), file());

  PrefsStore::resetInstance();
  PrefsStore::setInstancePath(file());
  EXPECT_EQ(PrefsStore::instance().getInt("level"), 4);
}

TEST_F(PrefsStoreTest, InstancePathPrecedence) {
  ScopedEnv xdg("XDG_DATA_HOME", "/data");
  ScopedEnv prefs("IRONFIELD_PREFS", nullptr);
  ScopedEnv test("IRONFIELD_TEST", nullptr);
  EXPECT_EQ(PrefsStore::instancePath(), fs::path("/data/ironfield/prefs.sqlite"));
  {
    // Under the test runner an unchosen store never touches the player's file.
    ScopedEnv underTest("IRONFIELD_TEST", "1");
    EXPECT_EQ(PrefsStore::instancePath(), fs::path(PrefsStore::kInMemory));
  }
  ScopedEnv chosen("IRONFIELD_PREFS", "/profiles/b.sqlite");
  EXPECT_EQ(PrefsStore::instancePath(), fs::path("/profiles/b.sqlite"));
  PrefsStore::setInstancePath("/cli/c.sqlite");
  EXPECT_EQ(PrefsStore::instancePath(), fs::path("/cli/c.sqlite"));
  PrefsStore::setInstancePath({});
  EXPECT_EQ(PrefsStore::instancePath(), fs::path("/profiles/b.sqlite"));
}

TEST_F(PrefsStoreTest, DefaultPathFollowsXdgThenHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    ScopedEnv home("HOME", "/home/p");
    EXPECT_EQ(PrefsStore::defaultPath(), fs::path("/xdg/ironfield/prefs.sqlite"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", "/home/p");
    EXPECT_EQ(PrefsStore::defaultPath(), fs::path("/home/p/.local/share/ironfield/prefs.sqlite"));
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  EXPECT_TRUE(PrefsStore::defaultPath().empty());
}

// A second connection that holds the write lock, as another program would.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (db_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

// Runs one SQL statement on the file through a connection of its own.
void rawExec(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

TEST_F(PrefsStoreTest, ALockHeldByAnotherProgramNeverBlocksAndLosesNothing) {
  // Locked at opening or while the game runs: opening reads, sets return at once and read back,
  // and the changes reach the file as soon as the lock is gone.
  for (const bool lockedAtOpening : {true, false}) {
    SCOPED_TRACE(lockedAtOpening ? "locked at opening" : "locked while running");
    fs::remove(file());
    fs::remove(file("prefs.sqlite-wal"));
    { ASSERT_TRUE(PrefsStore(file()).setInt("level", 3)); }
    std::optional<WriteLock> lock;
    if (lockedAtOpening) lock.emplace(file());
    CapturedLog log;
    PrefsStore store(file());
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.getInt("level"), 3);
    if (!lockedAtOpening) lock.emplace(file());
    ASSERT_TRUE(lock->locked());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(store.setInt("level", 4));
    EXPECT_TRUE(store.setInt("playerGems", 30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(store.getInt("level"), 4);
    EXPECT_EQ(store.getInt("playerGems"), 30);
    EXPECT_EQ(store.pendingChanges(), 2u);
    EXPECT_EQ(log.count(spdlog::level::warn), 1);
    EXPECT_FALSE(store.save());

    lock->release();
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.pendingChanges(), 0u);
    PrefsStore reader(file());
    EXPECT_EQ(reader.getInt("level"), 4);
    EXPECT_EQ(reader.getInt("playerGems"), 30);
    EXPECT_EQ(log.errors(), 0);
  }
}

TEST_F(PrefsStoreTest, ChangesStillLockedWhenTheStoreClosesAreReported) {
  { ASSERT_TRUE(PrefsStore(file()).setInt("level", 1)); }
  WriteLock lock(file());
  CapturedLog log;
  {
    PrefsStore store(file());
    EXPECT_TRUE(store.setInt("playerGems", 99));
  }
  EXPECT_TRUE(log.mentions("could not be saved"));
}

TEST_F(PrefsStoreTest, ABatchIsCommittedWhole) {
  PrefsStore store(file());
  PrefsStore reader(file());
  {
    PrefsStore::Batch victory(store);
    ASSERT_TRUE(store.setInt("level", 5));
    ASSERT_TRUE(store.setInt("playerGems", 120));
    {
      PrefsStore::Batch inner(store);
      ASSERT_TRUE(store.deleteKey("Defenses"));
    }
    // The game sees its changes at once; the file only when the outermost batch ends.
    EXPECT_EQ(store.getInt("level"), 5);
    EXPECT_FALSE(reader.hasKey("level"));
    EXPECT_FALSE(reader.hasKey("playerGems"));
  }
  EXPECT_EQ(reader.getInt("level"), 5);
  EXPECT_EQ(reader.getInt("playerGems"), 120);
}

// Runs `body` as a user without write access to a read-only file: as itself, or, under root (who
// may write anything), in a child process as "nobody".
template <class Body>
void withoutWriteAccess(const fs::path& dir, const fs::path& path, Body body) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (::geteuid() != 0) {
    body();
  } else {
    // The folder stays writable for the log's shared-memory index; only the file is protected.
    fs::permissions(dir, fs::perms::all);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      body();
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  fs::permissions(path, fs::perms::owner_all);
}

TEST_F(PrefsStoreTest, AReadOnlyStoreIsReadAndKeepsThisRunsChangesInMemory) {
  {
    PrefsStore writer(file());
    ASSERT_TRUE(writer.setInt("playerGems", 70));
  }
  withoutWriteAccess(dir_, file(), [this] {
    CapturedLog log;
    PrefsStore store(file());
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_EQ(store.getInt("playerGems"), 70);
    EXPECT_FALSE(store.setInt("playerGems", 95));
    EXPECT_FALSE(store.setInt("level", 2));
    EXPECT_EQ(store.getInt("playerGems"), 95);
    // Told once at opening and once at the first change that is not kept.
    EXPECT_EQ(log.errors(), 2);
  });
  PrefsStore reopened(file());
  EXPECT_EQ(reopened.getInt("playerGems"), 70);
}

TEST_F(PrefsStoreTest, AFileThatIsNotAStoreIsMovedAsideAndANewOneStarted) {
  // Header row: what lies at the store's path.
  const std::vector<std::string> contents = {
      std::string(4096, 'g'),                                        // not a database
      std::string("SQLite format 3") + '\0' + std::string(80, 'x'),  // a damaged header
  };
  for (const std::string& content : contents) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(file(), std::ios::binary) << content;
    CapturedLog log;
    PrefsStore store(file());
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(log.mentions("moved to"));
    EXPECT_TRUE(store.setInt("level", 1));

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with("prefs.sqlite.unreadable-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
  }
}

TEST_F(PrefsStoreTest, ValuesWrittenByOthersOfTheWrongTypeOrRangeReadAsDefaultsWithAWarning) {
  { ASSERT_TRUE(PrefsStore(file()).setInt("level", 1)); }
  // Header row: key, type column, value.
  rawExec(file(),
          "INSERT INTO prefs VALUES('playerGems', 0, 'lots');"
          "INSERT INTO prefs VALUES('killedByKnight', 0, 9000000000);"
          "INSERT INTO prefs VALUES('volume', 1, 'loud');"
          "INSERT INTO prefs VALUES('UserId', 2, 42);"
          "INSERT INTO prefs VALUES('camZoomSpeed', 1, 1e300);");
  CapturedLog log;
  PrefsStore store(file());
  EXPECT_EQ(store.getInt("playerGems", 7), 7);
  EXPECT_EQ(store.getInt("playerGems", 7), 7);
  EXPECT_EQ(store.getInt("killedByKnight"), 0);
  EXPECT_EQ(store.getFloat("volume"), 0.0f);
  EXPECT_EQ(store.getString("UserId"), "");
  EXPECT_EQ(store.getFloat("camZoomSpeed"), std::numeric_limits<float>::infinity());
  // One warning per number key, however often it is read; string readers report on their own.
  EXPECT_EQ(log.count(spdlog::level::warn), 3);
  EXPECT_EQ(store.getInt("level"), 1);
}

TEST_F(PrefsStoreTest, APathStartingWithFileIsAFileNameNotAUri) {
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  {
    PrefsStore store("file::memory:");
    ASSERT_TRUE(store.setInt("level", 6));
  }
  EXPECT_TRUE(fs::exists(dir_ / "file::memory:"));
  EXPECT_EQ(PrefsStore("file::memory:").getInt("level"), 6);
  fs::current_path(old);
}

TEST_F(PrefsStoreTest, KilledAtAnyMomentOfAWriteStormTheFileOpensAndEachEventIsWholeOrAbsent) {
  // A child process saves one game event after another (three keys in one batch) until it is
  // killed at a random moment; the file must then pass SQLite's integrity check, and the three
  // keys must belong to one and the same event.
  std::mt19937 random(12);
  int lastLevel = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = ::fork();
    if (child == 0) {
      PrefsStore store(file());
      for (int level = store.getInt("level") + 1;; ++level) {
        PrefsStore::Batch event(store);
        store.setInt("level", level);
        store.setInt("playerGems", level * 10);
        store.setString("PlayerArmy", std::string(static_cast<size_t>(level % 700) * 8, 'A'));
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::string verdict;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "";
          return 0;
        },
        &verdict, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(verdict, "ok");

    PrefsStore reader(file());
    ASSERT_TRUE(reader.isOpen());
    const int level = reader.getInt("level");
    EXPECT_EQ(reader.getInt("playerGems"), level * 10);
    EXPECT_EQ(reader.getString("PlayerArmy").size(), static_cast<size_t>(level % 700) * 8);
    EXPECT_GE(level, lastLevel) << "a saved event was lost";
    lastLevel = level;
  }
  EXPECT_GT(lastLevel, 0) << "no event was ever saved";
}

}  // namespace
}  // namespace platform

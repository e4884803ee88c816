#include "platform/services/PurchaseLedger.h"

#include <array>
#include <cstdio>
#include <random>
#include <system_error>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace platform {

namespace {

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS purchases("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, transaction_id TEXT UNIQUE NOT NULL, "
    "product_id TEXT NOT NULL, finished INTEGER NOT NULL DEFAULT 0);"
    "PRAGMA user_version = 1;";

// A transaction id that no other purchase on any device shares: 128 random bits in hex.
std::string newTransactionId() {
  std::random_device device;
  std::array<unsigned, 4> words{};
  for (unsigned& word : words)
    word = device();
  char text[40];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
  return text;
}

// A prepared statement finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  void bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

PurchaseLedger::PurchaseLedger(std::filesystem::path path) : path_(std::move(path)) {
  const bool inMemory = path_ == ":memory:";
  if (!inMemory && path_.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
  }
  if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
    spdlog::error("Purchases cannot be recorded: {} does not open ({})", path_.string(),
                  db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Every commit reaches the disk before it returns: a recorded purchase survives a crash.
  if (!exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", "set up") ||
      !exec(kSchema, "create its table")) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

PurchaseLedger::~PurchaseLedger() {
  sqlite3_close(db_);
}

bool PurchaseLedger::exec(const char* sql, const std::string& what) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  spdlog::error("Purchase record {} cannot {}: {}", path_.string(), what,
                error ? error : "unknown error");
  sqlite3_free(error);
  return false;
}

std::string PurchaseLedger::record(const std::string& productId) {
  if (!db_) return {};
  Statement insert(db_, "INSERT INTO purchases(transaction_id, product_id) VALUES(?1, ?2)");
  if (!insert) return {};
  const std::string id = newTransactionId();
  insert.bind(1, id);
  insert.bind(2, productId);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) {
    spdlog::error("Purchase of {} cannot be recorded in {}: {}", productId, path_.string(),
                  sqlite3_errmsg(db_));
    return {};
  }
  return id;
}

bool PurchaseLedger::finish(const std::string& transactionId) {
  if (!db_) return false;
  Statement update(db_, "UPDATE purchases SET finished = 1 WHERE transaction_id = ?1");
  if (!update) return false;
  update.bind(1, transactionId);
  if (sqlite3_step(update.get()) != SQLITE_DONE) {
    spdlog::error("Purchase {} cannot be marked finished in {}: {}", transactionId, path_.string(),
                  sqlite3_errmsg(db_));
    return false;
  }
  return sqlite3_changes(db_) == 1;
}

std::vector<LedgerEntry> PurchaseLedger::unfinished() const {
  std::vector<LedgerEntry> entries;
  if (!db_) return entries;
  Statement select(db_,
                   "SELECT transaction_id, product_id FROM purchases WHERE finished = 0 "
                   "ORDER BY seq");
  if (!select) return entries;
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    entries.push_back({reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1))});
  }
  return entries;
}

}  // namespace platform

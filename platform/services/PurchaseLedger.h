#pragma once
// The local store's record of purchases, one SQLite file: a purchase is written (and synced)
// before the game is told about it and marked finished only once the game has delivered it, so a
// purchase interrupted by a crash is handed over again at the next start and none is lost.

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace platform {

/// A purchase the game has not finished delivering.
struct LedgerEntry {
  std::string transactionId;
  std::string productId;
};

/// Durable purchases of the local store.
class PurchaseLedger {
 public:
  /// Opens (creating file and folders if needed) the ledger; ":memory:" keeps it in memory. On
  /// failure logs and records nothing (isOpen() false).
  explicit PurchaseLedger(std::filesystem::path path);
  ~PurchaseLedger();
  PurchaseLedger(const PurchaseLedger&) = delete;
  PurchaseLedger& operator=(const PurchaseLedger&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  /// Records a new purchase of `productId`; its transaction id, or "" when it could not be stored
  /// (the purchase must then not go ahead).
  std::string record(const std::string& productId);
  /// Marks the purchase finished; true once that is on storage.
  bool finish(const std::string& transactionId);
  /// Unfinished purchases, oldest first.
  std::vector<LedgerEntry> unfinished() const;

 private:
  bool exec(const char* sql, const std::string& what);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace platform

// Reads of the prefs store over values another program may have written: rows of any key, type
// tag and SQLite value are written into the store's file through a second connection, then the
// store reads every key with each getter and the game's range-checked reads, and changes some.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include "fuzz/FuzzSupport.h"
#include "game/data/IntArrayPrefs.h"
#include "game/data/StoredValues.h"
#include "platform/store/PrefsStore.h"

namespace {

// The store the game reads through, and a second connection that writes rows into its file as
// another program would; both stay open for the whole run.
platform::PrefsStore* store = nullptr;
sqlite3* db = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  const std::filesystem::path file = fuzz::scratchFile("prefs.sqlite", "");
  std::filesystem::remove(file);
  store = new platform::PrefsStore(file);
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // One transaction for the whole set-up: the store's own reads are what is fuzzed.
  sqlite3_exec(db, "BEGIN; DELETE FROM prefs", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  std::vector<std::string> keys = {"playerGems", "level", "unitLevel0", "volume", "PlayerArmy"};
  while (input.remaining_bytes() > 0 && keys.size() < 24) {
    const std::string key = input.ConsumeBool() ? keys[input.ConsumeIntegralInRange<size_t>(0, 4)]
                                                : input.ConsumeRandomLengthString(24);
    keys.push_back(key);
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, input.ConsumeIntegralInRange<int>(-1, 3));
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
      case 0:
        sqlite3_bind_int64(insert, 3, input.ConsumeIntegral<std::int64_t>());
        break;
      case 1:
        sqlite3_bind_double(insert, 3, input.ConsumeFloatingPoint<double>());
        break;
      case 2: {
        const std::string text = input.ConsumeRandomLengthString(64);
        sqlite3_bind_text(insert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case 3: {
        const std::string blob = input.ConsumeRandomLengthString(64);
        sqlite3_bind_blob(insert, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        break;
      }
      default:
        sqlite3_bind_null(insert, 3);
        break;
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

  for (const std::string& key : keys) {
    store->hasKey(key);
    store->getInt(key);
    store->getFloat(key);
    store->getString(key);
    const int clamped = game::readStoredInt(*store, key);
    const game::StoredRange<int> range = game::storedIntRange(key);
    if (clamped < range.low || clamped > range.high) std::abort();
    const float real = game::readStoredFloat(*store, key);
    if (std::isnan(real)) std::abort();
    game::IntArrayPrefs::GetIntArray(key, *store);
  }
  // Gains over whatever was stored stay in range and the store stays readable.
  {
    platform::PrefsStore::Batch batch(*store);
    game::addToStoredInt(*store, "playerGems", 39);
    game::addToStoredInt(*store, "level", 1);
  }
  if (game::readStoredInt(*store, "playerGems") < 0) std::abort();
  return 0;
}

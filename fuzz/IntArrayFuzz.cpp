// The int-array decoding of stored strings: any stored text gives an array or an empty one, and
// an array read back is stored and read again unchanged.

#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/data/IntArrayPrefs.h"
#include "platform/store/PrefsStore.h"

namespace {
platform::PrefsStore* store = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  store = new platform::PrefsStore(platform::PrefsStore::kInMemory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  store->setString("PlayerArmy", fuzz::text(data, size));
  const std::vector<std::int32_t> values = game::IntArrayPrefs::GetIntArray("PlayerArmy", *store);
  if (values.empty()) return 0;
  if (!game::IntArrayPrefs::SetIntArray("Copy", values, *store)) std::abort();
  if (game::IntArrayPrefs::GetIntArray("Copy", *store) != values) std::abort();
  return 0;
}

#include "game/data/IntArrayPrefs.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Line = std::pair<spdlog::level::level_enum, std::string>;

// An in-memory store and the lines logged while the test runs.
class IntArrayPrefsTest : public ::testing::Test {
 protected:
  IntArrayPrefsTest()
      : store_(std::filesystem::path(platform::PrefsStore::kInMemory)),
        sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16)) {
    spdlog::default_logger()->sinks().push_back(sink_);
  }
  ~IntArrayPrefsTest() override { std::erase(spdlog::default_logger()->sinks(), sink_); }

  std::vector<Line> logged() const {
    std::vector<Line> lines;
    for (const auto& message : sink_->last_raw()) {
      lines.emplace_back(message.level,
                         std::string(message.payload.begin(), message.payload.end()));
    }
    return lines;
  }

  platform::PrefsStore store_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

TEST_F(IntArrayPrefsTest, StoresTypeByteThenLittleEndianIntsInBase64) {
  struct Case {
    std::vector<std::int32_t> values;
    std::string text;  // Base64 of 01, then each int least significant byte first
  };
  const Case cases[] = {
      {{1, 2}, "AQEAAAACAAAA"},    // 01 01000000 02000000
      {{}, "AQ=="},                // 01
      {{-1}, "Af////8="},          // 01 FFFFFFFF
      {{0x12345678}, "AXhWNBI="},  // 01 78563412
      {{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
       "AQAAAID///9/"},  // 01 00000080 FFFFFF7F
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(IntArrayPrefs::SetIntArray("PlayerArmy", c.values, store_));
    EXPECT_EQ(store_.getString("PlayerArmy"), c.text);
    EXPECT_EQ(IntArrayPrefs::GetIntArray("PlayerArmy", store_), c.values);
  }
  EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(IntArrayPrefsTest, AFullArmyGridSurvivesReopening) {
  // 12 × 12 cells: -1 for empty, else a roster index.
  std::vector<std::int32_t> army(144, -1);
  for (int cell = 0; cell < 144; cell += 5)
    army[cell] = cell % 9;
  const auto dir =
      std::filesystem::temp_directory_path() / ("ironfield-intarray-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    platform::PrefsStore file(dir / "prefs.sqlite");
    ASSERT_TRUE(IntArrayPrefs::SetIntArray("PlayerArmy", army, file));
  }
  platform::PrefsStore file(dir / "prefs.sqlite");
  EXPECT_EQ(IntArrayPrefs::GetIntArray("PlayerArmy", file), army);
  std::filesystem::remove_all(dir);
}

TEST_F(IntArrayPrefsTest, ANeverWrittenKeyIsEmptyWithoutError) {
  EXPECT_THAT(IntArrayPrefs::GetIntArray("PlayerArmy", store_), IsEmpty());
  EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(IntArrayPrefsTest, BadValuesGiveEmptyAndOneErrorAndStayStored) {
  const std::string corrupt = "Corrupt preference file for PlayerArmy";
  struct Case {
    const char* what;
    std::string stored;
    std::string error;
  };
  const Case cases[] = {
      {"an extra byte after 1, 2", "AQEAAAACAAAABw==", corrupt},
      {"two bytes of an int only", "AQEAAAAC", corrupt},
      {"no bytes at all", "", corrupt},
      {"not Base64", "AQEAAAACAAAA!", corrupt},
      {"Base64 without its padding", "AQ", corrupt},
      {"type byte 2 with one int", "AgEAAAA=", "PlayerArmy is not a Int32 array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.setString("PlayerArmy", c.stored));
    const auto before = logged().size();
    EXPECT_THAT(IntArrayPrefs::GetIntArray("PlayerArmy", store_), IsEmpty());
    const auto lines = logged();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), Line(spdlog::level::err, c.error));
    EXPECT_EQ(store_.getString("PlayerArmy"), c.stored);
  }
}

TEST_F(IntArrayPrefsTest, AKeyHoldingAnotherTypeIsCorrupt) {
  ASSERT_TRUE(store_.setInt("PlayerArmy", 7));
  EXPECT_THAT(IntArrayPrefs::GetIntArray("PlayerArmy", store_), IsEmpty());
  EXPECT_THAT(logged(),
              ElementsAre(Line(spdlog::level::err, "Corrupt preference file for PlayerArmy")));
}

TEST_F(IntArrayPrefsTest, SetReportsAStoreThatCannotWrite) {
  platform::PrefsStore broken{std::filesystem::path()};
  ASSERT_FALSE(broken.isOpen());
  const std::vector<std::int32_t> values = {1, 2};
  EXPECT_FALSE(IntArrayPrefs::SetIntArray("PlayerArmy", values, broken));
}

}  // namespace
}  // namespace game

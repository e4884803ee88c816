// The desktop share sheet and the links it lets the browser open.

#include <gtest/gtest.h>

#include "platform/services/Clipboard.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/UrlOpener.h"
#include "tests/platform/services/RecordedBrowser.h"

namespace platform {
namespace {

TEST(UrlOpener, OpensOnlyPlainWebLinks) {
  struct Case {
    std::string url;
    bool openable;
  };
  const Case cases[] = {
      {"https://ironfield.example.org/", true},
      {"http://ironfield.example.org/page?x=1&y=2", true},
      {"HTTPS://ironfield.example.org/", false},  // as written by the game, lower case
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ironfield://open?CastleHallowen", false},
      {"https:///no-host", false},
      {"https://", false},
      {"-https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://example.org/$(reboot)", true},  // harmless: no shell ever reads it
      {"https://example.org/" + std::string(UrlOpener::kMaxLength, 'a'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UrlOpener::isOpenable(c.url), c.openable) << c.url;
}

class ShareSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadQueue::instance().clear();
    ServiceDialogs::instance().clear();
    Clipboard::reset();
  }
  void TearDown() override {
    Clipboard::reset();
    ServiceDialogs::instance().clear();
    MainThreadQueue::instance().clear();
  }
  services_test::RecordedBrowser browser;
  std::vector<std::string>& opened = browser.opened;
};

TEST_F(ShareSheetTest, EachWayOutOfTheSheetCallsBackOnceWithItsResult) {
  struct Case {
    int answer;
    const char* result;
    const char* target;
    const char* clipboard;
    size_t opened;
  };
  // answer                         result       target       clipboard                  opened
  const Case cases[] = {
      {DesktopShareSheet::kCopy, "Shared", "clipboard", "Play now! https://x.example/", 0},
      {DesktopShareSheet::kOpen, "Shared", "browser", "", 1},
      {DesktopShareSheet::kClose, "Dismissed", "", "", 0},
      {-1, "Dismissed", "", "", 0},  // closed by Escape or its close box
  };
  for (const Case& c : cases) {
    opened.clear();
    Clipboard::reset();
    ServiceDialogs::instance().clear();
    DesktopShareSheet sheet;
    std::vector<std::string> calls;
    sheet.share("Awesome Game!", "Play now!", "https://x.example/",
                [&](ShareResult result, const std::string& target) {
                  calls.push_back(std::string(shareResultName(result)) + "/" + target);
                });
    const int dialog = ServiceDialogs::instance().topId();
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(ServiceDialogs::instance().find(dialog)->title, "Awesome Game!");
    EXPECT_EQ(ServiceDialogs::instance().find(dialog)->body, "Play now!\nhttps://x.example/");
    if (c.answer >= 0)
      ServiceDialogs::instance().answer(dialog, c.answer);
    else
      ServiceDialogs::instance().cancel(dialog);
    EXPECT_TRUE(calls.empty()) << "the callback runs between frames";
    MainThreadQueue::instance().drain();
    EXPECT_EQ(calls, std::vector<std::string>{std::string(c.result) + "/" + c.target});
    EXPECT_EQ(Clipboard::lastText(), c.clipboard);
    EXPECT_EQ(opened.size(), c.opened);
    EXPECT_EQ(ServiceDialogs::instance().notice().empty(), c.answer != DesktopShareSheet::kCopy);
  }
}

TEST_F(ShareSheetTest, ALinkTheBrowserCannotOpenIsNotReportedAsShared) {
  browser.opens = false;
  DesktopShareSheet sheet;
  std::string got;
  sheet.share("s", "t", "https://x.example/",
              [&](ShareResult result, const std::string&) { got = shareResultName(result); });
  ServiceDialogs::instance().answer(ServiceDialogs::instance().topId(), DesktopShareSheet::kOpen);
  MainThreadQueue::instance().drain();
  EXPECT_EQ(got, "Dismissed");
}

}  // namespace
}  // namespace platform

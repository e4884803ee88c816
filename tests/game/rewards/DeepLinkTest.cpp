// The deep-link handler: a link naming the castle after its first "?" opens it, at launch and while
// the game runs; one handler for the run, whose copies in reloaded scenes remove themselves.

#include "game/rewards/ProcessDeepLinkMngr.h"
#include "platform/services/DeepLinks.h"
#include "tests/game/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

using game::ProcessDeepLinkMngr;

class DeepLinkTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    ProcessDeepLinkMngr::resetRun();
    DeepLinks::instance().reset();
    const char* handler =
        R"({"name": "Deep links", "components": [{"type": "ProcessDeepLinkMngr"}]})";
    scenes["Menu"] = std::string(R"({"objects": [)") + handler + "]}";
    scenes["Two"] = std::string(R"({"objects": [)") + handler + "," + handler + "]}";
    scenes["CastleHallowen"] = R"({"objects": []})";
    scenes["Other"] = R"({"objects": []})";
  }
  void TearDown() override {
    ProcessDeepLinkMngr::resetRun();
    DeepLinks::instance().reset();
    RewardsFixture::TearDown();
  }
  ProcessDeepLinkMngr* handler() { return scene().findObjectOfType<ProcessDeepLinkMngr>(); }
  std::string sceneName() { return scene().name(); }
};

// link                                   opens the castle
const std::pair<const char*, bool> kLinks[] = {
    {"ironfield://open?CastleHallowen", true},
    {"ironfield://open?CastleHallowen?from=friend", true},
    {"ironfield:?CastleHallowen", true},
    {"ironfield://open?castlehallowen", false},
    {"ironfield://open?CASTLEHALLOWEN", false},
    {"ironfield://open?CastleHallowen2", false},
    {"ironfield://open?Sandbox", false},
    {"ironfield://open?x?CastleHallowen", false},
    {"ironfield://CastleHallowen", false},
};

TEST_F(DeepLinkTest, ALaunchLinkOpensTheCastleOnlyWhenItNamesItExactly) {
  for (const auto& [link, opens] : kLinks) {
    ProcessDeepLinkMngr::resetRun();
    ASSERT_TRUE(DeepLinks::instance().setLaunchLink(link));
    load("Menu");
    frame();
    EXPECT_EQ(sceneName(), opens ? "CastleHallowen" : "Menu") << link;
    if (!opens) {
      EXPECT_EQ(handler()->deeplinkURL, link);
    }
  }
}

TEST_F(DeepLinkTest, WithoutALaunchLinkTheHandlerWaitsAndTheRunningGameOpensTheCastle) {
  for (const auto& [link, opens] : kLinks) {
    ProcessDeepLinkMngr::resetRun();
    load("Menu");
    EXPECT_EQ(handler()->deeplinkURL, "[none]");
    ASSERT_TRUE(DeepLinks::instance().activate(link));
    EXPECT_EQ(handler()->deeplinkURL, link);
    frame();
    EXPECT_EQ(sceneName(), opens ? "CastleHallowen" : "Menu") << link;
  }
}

TEST_F(DeepLinkTest, OneHandlerForTheRun) {
  ASSERT_TRUE(DeepLinks::instance().setLaunchLink("ironfield://open?CastleHallowen"));
  load("Two");
  frame();
  // The second copy in the scene removed itself; the first opened the castle once.
  EXPECT_EQ(sceneName(), "CastleHallowen");
  // Back in the menu later: its handler takes over, the launch link is not followed again.
  load("Menu");
  frame();
  EXPECT_EQ(sceneName(), "Menu");
  ASSERT_NE(handler(), nullptr);
  EXPECT_EQ(handler()->deeplinkURL, "ironfield://open?CastleHallowen");
  EXPECT_EQ(ProcessDeepLinkMngr::Instance.get(), handler());
  // A link that comes while no handler's scene is open still opens the castle.
  load("Other");
  DeepLinks::instance().activate("ironfield://open?CastleHallowen");
  frame();
  EXPECT_EQ(sceneName(), "CastleHallowen");
}

TEST_F(DeepLinkTest, TwoCopiesInOneSceneLeaveOne) {
  load("Two");
  frame();
  int handlers = 0;
  for (auto* h : scene().findObjectsOfType<ProcessDeepLinkMngr>()) {
    (void)h;
    ++handlers;
  }
  EXPECT_EQ(handlers, 1);
}

}  // namespace
}  // namespace rewards_test

// The online menu against the real ironfield-server on a loopback port: a guest reaches the
// armies screen, a refused sign-in shows the server's text, a second device gets level and gems
// back through the progress sync, and a server that is down shows the failure.

#include <chrono>
#include <thread>

#include "ServerProcess.h"
#include "game/menu/Menu.h"
#include "game/online/MenuOnline.h"
#include "platform/services/ServiceError.h"
#include "tests/game/online/OnlineFixture.h"

using namespace online_test;
using server_test::Backend;
using server_test::ScratchDatabase;
using server_test::ServerProcess;

namespace {

const std::string kLogin = "Canvas/Login screen/";

class RemoteOnlineMenuTest : public OnlineFixture {
 protected:
  void SetUp() override {
    OnlineFixture::SetUp();
    device(1);
  }
  // The game on device `n`: its own data folder and prefs, the server's services.
  void device(int n, const std::string& serverUrl = "") {
    scene.reset();
    const std::filesystem::path folder = database.folder() / ("device" + std::to_string(n));
    std::filesystem::create_directories(folder);
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(folder / "prefs.sqlite");
    OnlineConfig config;
    config.dataDir = folder;
    config.serverUrl = serverUrl.empty() ? url() : serverUrl;
    config.requestTimeoutSeconds = 2.0f;
    OnlineServices::configure(config);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
  // Steps frames until `done` holds; the network answers in real time.
  bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (scene) {
        frame();
      } else {
        MainThreadQueue::instance().drain();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  ScratchDatabase database{Backend::Sqlite};
  ServerProcess server{database.url(), database.folder() / "outbox", {"--rate-ip", "1000"}};
};

TEST_F(RemoteOnlineMenuTest, AGuestReachesTheArmiesScreenThroughTheServer) {
  loadOnlineMenu();
  click(kLogin + "Guest");
  ASSERT_TRUE(until([&] { return shown("Canvas/Armies screen"); }));
  const std::string id = prefs().getString(keys::kUserId);
  EXPECT_EQ(id.size(), 20u);
  EXPECT_EQ(prefs().getString(keys::kUserName), game::NameGenerator::currentName);
  // The generated name reaches the account at the server.
  ASSERT_TRUE(
      until([&] { return auth().currentUser()->displayName == game::NameGenerator::currentName; }));
}

TEST_F(RemoteOnlineMenuTest, TheServerTakesTheLongestGeneratedNameAsDisplayNameAndArmyName) {
  const std::string name = longestGeneratedName();
  loadOnlineMenu();
  click(kLogin + "Guest");
  ASSERT_TRUE(until([&] { return shown("Canvas/Armies screen"); }));
  login().updateDisplayName(name);
  ASSERT_TRUE(until([&] { return auth().currentUser()->displayName == name || alert() != " "; }));
  EXPECT_EQ(alert(), " ") << "the server refused the name";
  EXPECT_EQ(auth().currentUser()->displayName, name);
  const std::string id = auth().currentUser()->userId;
  armys().document(id).setMerge({{"ArmyName", name}});
  Task<DocumentSnapshot> read;
  ASSERT_TRUE(until([&] {
    read = armys().document(id).getSnapshot();
    until([&] { return read.isCompleted(); });
    return read.result().exists;
  }));
  EXPECT_EQ(std::get<std::string>(read.result().fields.at("ArmyName")), name);
}

TEST_F(RemoteOnlineMenuTest, ASecondDeviceGetsLevelAndGemsBackAndARefusalShowsTheServersText) {
  // Device 1: registers, plays to level 7 with 30 gems; the menu syncs them into the document.
  auth().createUserWithEmailAndPassword("anne@example.org", "longenough");
  ASSERT_TRUE(until([&] { return auth().currentUser().has_value(); }));
  const std::string anne = auth().currentUser()->userId;
  prefs().setString(keys::kUserId, anne);
  prefs().setInt(keys::kLevel, 7);
  prefs().setInt(keys::kPlayerGems, 30);
  scene = SceneFile::loadScene("Menu");
  frame();
  game::MenuOnline::writeCloudGemsLevelsPotions(*scene->findObjectOfType<game::Menu>());
  wait(0.8f);

  // Device 2: level 2 and 50 gems of its own; a wrong password first.
  device(2);
  prefs().setInt(keys::kLevel, 2);
  prefs().setInt(keys::kPlayerGems, 50);
  loadOnlineMenu();
  field(kLogin + "Email").setText("anne@example.org");
  field(kLogin + "Password").setText("wrong password");
  click(kLogin + "Sign in");
  ASSERT_TRUE(until([&] { return alert() != "Wait..."; }));
  EXPECT_EQ(alert().rfind("SignInWithEmailAndPasswordAsync encountered an error: ", 0), 0u)
      << alert();
  EXPECT_GT(alert().size(),
            std::string("SignInWithEmailAndPasswordAsync encountered an error: ").size());
  EXPECT_TRUE(shown("Canvas/Login screen"));
  field(kLogin + "Password").setText("longenough");
  click(kLogin + "Sign in");
  ASSERT_TRUE(until([&] { return prefs().getInt(keys::kLevel) == 7; }));
  EXPECT_EQ(prefs().getString(keys::kUserId), anne);
  EXPECT_EQ(prefs().getInt(keys::kPlayerGems), 50) << "the device's higher balance stays";
}

TEST_F(RemoteOnlineMenuTest, AServerThatIsDownShowsTheFailureAndKeepsTheScreen) {
  const std::string down = url();
  server.stop();
  device(3, down);
  loadOnlineMenu();
  click(kLogin + "Guest");
  ASSERT_TRUE(until([&] { return alert() != "Wait..."; }));
  EXPECT_EQ(alert(), "SignIn encountered an error: " + ServiceErrors::unreachable().message);
  EXPECT_FALSE(auth().currentUser());
  EXPECT_FALSE(shown("Canvas/Armies screen"));
  EXPECT_TRUE(shown("Canvas/Login screen")) << "the guest button is there to try again";
}

}  // namespace

// Links of the game's own scheme: which are let through, and how a second start hands its link to
// the running game through the user's socket.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/services/DeepLinkSocket.h"
#include "platform/services/DeepLinks.h"
#include "platform/services/MainThreadQueue.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(DeepLinks, OnlyTheGamesOwnSchemeOfBoundedLengthIsLetThrough) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"ironfield://open?CastleHallowen", true},
      {"ironfield://open?castlehallowen", true},  // let through; the handler decides
      {"ironfield:x", true},
      {"https://ironfield.example.org/", false},
      {"IRONFIELD://open?CastleHallowen", false},
      {"ironfield://open?Castle Hallowen", false},
      {"ironfield://open?CastleHallowen\n", false},
      {std::string("ironfield://\0x", 13), false},
      {"ironfield://open?\xc3\xa9", false},
      {"ironfield://" + std::string(DeepLinks::kMaxLength - 12, 'a'), true},
      {"ironfield://" + std::string(DeepLinks::kMaxLength - 11, 'a'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeepLinks::isGameLink(c.url), c.accepted) << c.url.size() << " " << c.url;
}

class DeepLinkSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("links-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "ironfield.sock";
    MainThreadQueue::instance().clear();
    DeepLinks::instance().reset();
    DeepLinks::instance().subscribe([this](const std::string& url) { raised.push_back(url); });
  }
  void TearDown() override {
    DeepLinks::instance().reset();
    MainThreadQueue::instance().clear();
    fs::remove_all(dir_);
  }
  // The links raised once the main thread has taken what the socket received.
  std::vector<std::string> delivered() {
    MainThreadQueue::instance().drain();
    return raised;
  }

  fs::path dir_, path_;
  std::vector<std::string> raised;
};

TEST_F(DeepLinkSocketTest, ASecondStartHandsItsLinkToTheRunningGame) {
  DeepLinkSocket running;
  ASSERT_TRUE(running.listen(path_));
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "only the player may connect";

  EXPECT_TRUE(DeepLinkSocket::sendToRunning(path_, "ironfield://open?CastleHallowen"));
  // What is not a game link is refused and never raised.
  EXPECT_FALSE(DeepLinkSocket::sendToRunning(path_, "https://example.org/"));
  EXPECT_FALSE(DeepLinkSocket::sendToRunning(
      path_, "ironfield://" + std::string(DeepLinks::kMaxLength * 4, 'a')));
  EXPECT_TRUE(raised.empty()) << "links are raised on the main thread, between frames";
  EXPECT_EQ(delivered(), std::vector<std::string>{"ironfield://open?CastleHallowen"});

  // A second game finds the socket taken and leaves it; the first keeps receiving.
  DeepLinkSocket second;
  EXPECT_FALSE(second.listen(path_));
  EXPECT_TRUE(DeepLinkSocket::sendToRunning(path_, "ironfield://open?Sandbox"));
  EXPECT_EQ(delivered().back(), "ironfield://open?Sandbox");

  running.close();
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(DeepLinkSocket::sendToRunning(path_, "ironfield://open?CastleHallowen"))
      << "no game runs: the start keeps its link";
}

TEST_F(DeepLinkSocketTest, ASocketLeftByACrashedGameIsTakenOver) {
  // A socket file nobody listens on, as a killed game leaves it.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::exists(path_));
  DeepLinkSocket running;
  ASSERT_TRUE(running.listen(path_));
  EXPECT_TRUE(DeepLinkSocket::sendToRunning(path_, "ironfield://open?CastleHallowen"));
  EXPECT_EQ(delivered().size(), 1u);
}

TEST_F(DeepLinkSocketTest, AConnectionThatSaysNothingIsDropped) {
  DeepLinkSocket running;
  ASSERT_TRUE(running.listen(path_));
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The game answers the silent caller after its timeout and serves the next one.
  char answer[16] = {};
  EXPECT_GT(recv(fd, answer, sizeof answer - 1, 0), 0);
  EXPECT_STREQ(answer, "refused\n");
  close(fd);
  EXPECT_TRUE(DeepLinkSocket::sendToRunning(path_, "ironfield://open?CastleHallowen"));
  EXPECT_EQ(delivered().size(), 1u);
}

}  // namespace
}  // namespace platform

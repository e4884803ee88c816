// The remote online services against the real ironfield-server on a loopback port: the sign-in
// kinds and the server's refusals, the session kept between runs and ended by sign-out, the
// documents and their write rules; then a server that is down, one that answers garbage and one
// that does not answer in time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServerProcess.h"
#include "platform/core/Log.h"
#include "platform/services/EmbeddedOnline.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/ServiceError.h"

using namespace platform;
using server_test::Backend;
using server_test::ScratchDatabase;
using server_test::ServerProcess;

namespace {

class RemoteOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadQueue::instance().clear();
    dataDir = database.folder() / "player";
    std::filesystem::create_directories(dataDir);
  }
  void TearDown() override {
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
  // The game starts with this data folder against `serverUrl`.
  void open(const std::string& serverUrl, float timeoutSeconds = 5.0f) {
    OnlineConfig config;
    config.dataDir = dataDir;
    config.serverUrl = serverUrl;
    config.requestTimeoutSeconds = timeoutSeconds;
    OnlineServices::configure(config);
  }
  AuthService& auth() { return OnlineServices::auth(); }
  CollectionReference armys() { return OnlineServices::documents().collection("armys"); }

  // Drains the main-thread queue, as frames do, until the task is done (or 20 s of real time).
  template <class T>
  static Task<T> finished(Task<T> task) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.isCompleted() && std::chrono::steady_clock::now() < deadline) {
      MainThreadQueue::instance().drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(task.isCompleted()) << "no answer";
    MainThreadQueue::instance().drain();
    return task;
  }
  // Runs the queue until `done` holds (sign-out and session checks change the user later).
  static bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      MainThreadQueue::instance().drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  FieldMap read(const std::string& id) {
    return finished(armys().document(id).getSnapshot()).result().fields;
  }

  ScratchDatabase database{Backend::Sqlite};
  ServerProcess server{database.url(), database.folder() / "outbox", {"--rate-ip", "1000"}};
  std::filesystem::path dataDir;
};

TEST_F(RemoteOnlineTest, SignInKindsAndTheServersRefusalsReachTheGameBetweenFrames) {
  open(url());
  int changes = 0;
  auth().addStateChangedListener([&] { ++changes; });

  Task<AuthUser> registered =
      finished(auth().createUserWithEmailAndPassword("anne@example.org", "longenough"));
  ASSERT_FALSE(registered.isFaulted()) << registered.errorMessage();
  ASSERT_TRUE(auth().currentUser());
  EXPECT_EQ(auth().currentUser()->email, "anne@example.org");
  const std::string anne = auth().currentUser()->userId;
  EXPECT_EQ(anne.size(), 20u);
  EXPECT_FALSE(finished(auth().updateUserProfile("Anne")).isFaulted());
  EXPECT_EQ(auth().currentUser()->displayName, "Anne");
  EXPECT_FALSE(finished(auth().sendPasswordResetEmail("anne@example.org")).isFaulted());

  auth().signOut();
  ASSERT_TRUE(until([&] { return !auth().currentUser(); }));
  struct Case {
    const char* what;
    std::function<Task<AuthUser>()> request;
    const char* code;  // the server's own text is shown; its code tells which refusal it was
  };
  const Case cases[] = {
      {"a wrong password",
       [&] { return auth().signInWithEmailAndPassword("anne@example.org", "not the one"); },
       "wrong_credentials"},
      {"a taken address",
       [&] { return auth().createUserWithEmailAndPassword("anne@example.org", "longenough"); },
       "email_in_use"},
      {"a short password",
       [&] { return auth().createUserWithEmailAndPassword("bert@example.org", "short"); },
       "weak_password"},
      {"a bad address",
       [&] { return auth().createUserWithEmailAndPassword("bert@example", "longenough"); },
       "invalid_email"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Task<AuthUser> task = finished(c.request());
    EXPECT_TRUE(task.isFaulted());
    EXPECT_FALSE(task.errorMessage().empty());
    EXPECT_FALSE(auth().currentUser());
  }
  Task<AuthUser> back =
      finished(auth().signInWithEmailAndPassword("Anne@Example.org", "longenough"));
  ASSERT_FALSE(back.isFaulted()) << back.errorMessage();
  EXPECT_EQ(auth().currentUser()->userId, anne);
  EXPECT_EQ(auth().currentUser()->displayName, "Anne");
  Task<AuthUser> guest = finished(auth().signInAnonymously());
  EXPECT_TRUE(auth().currentUser()->anonymous);
  EXPECT_NE(guest.result().userId, anne);
  EXPECT_EQ(changes, 5);  // Anne, her name, signed out, Anne again, the guest
}

TEST_F(RemoteOnlineTest, TheSessionSurvivesARestartAndSignOutEndsItAtTheServer) {
  open(url());
  finished(auth().createUserWithEmailAndPassword("anne@example.org", "my secret pass"));
  const std::string id = auth().currentUser()->userId;
  const std::filesystem::path file = dataDir / OnlineServices::kSessionFile;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(file);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept.find("my secret pass"), std::string::npos);
  const std::string token = nlohmann::json::parse(kept).at("token");

  open(url());  // the game starts again
  ASSERT_TRUE(auth().currentUser()) << "signed in at once, before the server has answered";
  EXPECT_EQ(auth().currentUser()->userId, id);
  armys().document(id).setMerge({{"userGems", intField(12)}});
  EXPECT_EQ(fieldInt(read(id).at("userGems")), 12) << "the kept token is used";

  // The same session against another server does not count.
  open("http://127.0.0.1:1");
  EXPECT_FALSE(auth().currentUser());

  open(url());
  auth().signOut();
  ASSERT_TRUE(until([&] { return !auth().currentUser(); }));
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(until([&] {
    return server.call("GET", "/v1/accounts/me", std::nullopt, token).status == 401;
  })) << "the token is revoked";

  // A kept session the server no longer knows signs the player out after its first answer.
  std::ofstream(file) << kept;
  ::chmod(file.c_str(), 0600);
  open(url());
  EXPECT_TRUE(auth().currentUser());
  EXPECT_TRUE(until([&] { return !auth().currentUser(); }));
}

TEST_F(RemoteOnlineTest, DocumentsFollowTheServersWriteRules) {
  open(url());
  const std::string owner = finished(auth().signInAnonymously()).result().userId;
  armys().document(owner).setMerge({{"ArmyName", std::string("Anne")},
                                    {"ArmyLevel", intField(25)},
                                    {"DefeseWin", intField(2)},
                                    {"ArmyArray", intArrayField({-1, 3, -1})}});
  armys().document(owner).setMerge({{"userGems", intField(40)}});
  FieldMap stored = read(owner);
  EXPECT_EQ(fieldText(stored.at("ArmyName")), "Anne");
  EXPECT_EQ(fieldInt(stored.at("userGems")), 40);
  EXPECT_EQ(fieldList(stored.at("ArmyArray")), (std::vector<std::int64_t>{-1, 3, -1}));
  EXPECT_FALSE(finished(armys().document("nobodyhere").getSnapshot()).result().exists);
  EXPECT_TRUE(finished(armys().document("../accounts/me").getSnapshot()).isFaulted())
      << "an id that is not one never reaches another route";

  auth().signOut();
  finished(auth().signInAnonymously());  // another player
  LogCapture log;
  armys().document(owner).setMerge({{"DefeseWin", intField(3)}});
  armys().document(owner).setMerge({{"ArmyArray", intArrayField({0, 0, 0})}});
  stored = read(owner);  // requests are sent in order: both writes are done
  EXPECT_EQ(fieldInt(stored.at("DefeseWin")), 3);
  EXPECT_EQ(fieldList(stored.at("ArmyArray")), (std::vector<std::int64_t>{-1, 3, -1}));
  EXPECT_TRUE(until([&] {
    for (const LogLine& line : log.lines())
      if (line.text.find("(forbidden)") != std::string::npos) return true;
    return false;
  }));

  const QuerySnapshot query = finished(armys().whereAtLeast("ArmyLevel", 20, 30)).result();
  ASSERT_EQ(query.documents.size(), 1u);
  EXPECT_EQ(query.documents[0].id, owner);
  EXPECT_TRUE(finished(armys().whereAtLeast("ArmyLevel", 30, 30)).result().documents.empty());

  // A fresh document goes under an id of the server's choosing, owned by its writer.
  const DocumentReference fresh = armys().newDocument();
  fresh.setMerge({{"ArmyLevel", intField(99)}});
  EXPECT_EQ(finished(armys().whereAtLeast("ArmyLevel", 99, 30)).result().documents.size(), 1u);
}

// A stand-in server on a loopback port whose every route answers as `handler` says.
class FakeServer {
 public:
  explicit FakeServer(httplib::Server::Handler handler) {
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Patch(".*", handler);
    server_.Delete(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(RemoteOnlineTest, AServerThatIsDownSlowOrBrokenGivesFailuresNotHangs) {
  // A port nothing listens on: the stopped test server's.
  const std::string down = url();
  server.stop();
  FakeServer garbage([](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content("<html>not an answer</html>", "text/html");
  });
  FakeServer broken([](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("Internal Server Error", "text/plain");
  });
  FakeServer wrongShape([](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(R"({"token": 5, "documents": [{"id": 1}], "fields": "x"})", "application/json");
  });
  // Answers that once crashed the game or passed for good ones: an error code that is no string,
  // a session token that would add a header line to every later request, a redirect carrying a
  // session, a number beyond the int64 range that read back as -1.
  auto answering = [](int status, std::string body) {
    return [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    };
  };
  FakeServer numericCode(answering(500, R"({"error": {"code": 5, "message": "boom"}})"));
  FakeServer injecting(answering(
      200, R"({"token": "t\r\nX-Admin: 1", "account": {"userId": "u1", "anonymous": true}})"));
  FakeServer redirecting(
      answering(302, R"({"token": "t1", "account": {"userId": "u1", "anonymous": true}})"));
  const std::string huge = R"({"id": "someone", "fields": {"ArmyLevel": 18446744073709551615}})";
  FakeServer beyondInt64(
      answering(200, huge.substr(0, huge.size() - 1) + R"(, "documents": [)" + huge + "]}"));
  // An answer that never ends, and one that trickles in a byte at a time.
  auto streaming = [](std::size_t piece, std::chrono::milliseconds pause) {
    return [piece, pause](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider(
          "application/json", [piece, pause](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(pause);
            const std::string spaces(piece, ' ');
            return sink.is_writable() && sink.write(spaces.data(), spaces.size());
          });
    };
  };
  FakeServer endless(streaming(64 * 1024, std::chrono::milliseconds(0)));
  FakeServer trickling(streaming(1, std::chrono::milliseconds(50)));
  FakeServer slow([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content("{}", "application/json");
  });
  struct Case {
    std::string what, url, message;
    ServiceError error;  // the code the failed task carries
  };
  const ServiceError unreadable = ServiceErrors::unreadableAnswer();
  const Case cases[] = {
      {"down", down, ServiceErrors::unreachable().message, ServiceErrors::unreachable()},
      {"garbage", garbage.url(), unreadable.message, unreadable},
      {"broken", broken.url(), unreadable.message + " (HTTP 500)", unreadable},
      {"wrong shape", wrongShape.url(), unreadable.message, unreadable},
      {"numeric error code", numericCode.url(), unreadable.message + " (HTTP 500)", unreadable},
      {"token with a line break", injecting.url(), unreadable.message, unreadable},
      {"redirect", redirecting.url(), unreadable.message + " (HTTP 302)", unreadable},
      {"number beyond int64", beyondInt64.url(), unreadable.message, unreadable},
      {"endless", endless.url(), unreadable.message, unreadable},
      {"slow", slow.url(), ServiceErrors::timedOut().message, ServiceErrors::timedOut()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.url, 0.3f);
    const auto started = std::chrono::steady_clock::now();
    Task<AuthUser> signIn = finished(auth().signInAnonymously());
    EXPECT_TRUE(signIn.isFaulted());
    EXPECT_EQ(signIn.errorMessage(), c.message);
    EXPECT_EQ(signIn.errorCode(), c.error.code);
    EXPECT_TRUE(ServiceErrors::isTransient(signIn.errorCode()));
    EXPECT_FALSE(auth().currentUser());
    Task<DocumentSnapshot> read = finished(armys().document("someone").getSnapshot());
    EXPECT_TRUE(read.isFaulted());
    Task<QuerySnapshot> query = finished(armys().whereAtLeast("ArmyLevel", 2, 30));
    EXPECT_TRUE(query.isFaulted());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
  // Every read of the trickle is in time; the whole answer is not (four timeouts: 1.2 s).
  open(trickling.url(), 0.3f);
  const auto started = std::chrono::steady_clock::now();
  Task<AuthUser> signIn = finished(auth().signInAnonymously());
  EXPECT_EQ(signIn.errorMessage(), ServiceErrors::timedOut().message);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST_F(RemoteOnlineTest, ServicesDroppedWhileARequestIsOutEndQuietlyOnTheWorker) {
  // The request's callback then holds the connection last and lets it go on the worker thread,
  // which once tried to wait for itself and aborted the game.
  FakeServer late([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    res.status = 403;
    res.set_content(R"({"error": {"code": "forbidden", "message": "no"}})", "application/json");
  });
  open(late.url());
  Task<AuthUser> signIn = auth().signInAnonymously();
  OnlineServices::reset();
  EXPECT_TRUE(finished(signIn).isFaulted());
  EXPECT_EQ(signIn.errorCode(), "forbidden");
  EXPECT_FALSE(ServiceErrors::isTransient(signIn.errorCode()));
  // The worker drops the connection just after completing the task.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace

// A replay waits for the answers of its requests instead of counting on real time: while a
// request is out the queue says so, and once it is answered the result is already queued.
TEST_F(RemoteOnlineTest, ARequestIsExpectedUntilItsAnswerIsQueued) {
  std::atomic<bool> release = false;
  FakeServer slow([&](const httplib::Request&, httplib::Response& res) {
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    res.set_content(R"({"error":{"code":"unavailable","message":"later"}})", "application/json");
    res.status = 503;
  });
  open(slow.url());
  MainThreadQueue& queue = MainThreadQueue::instance();
  EXPECT_TRUE(queue.waitForExpected(std::chrono::milliseconds(0)));
  Task<AuthUser> user = auth().signInAnonymously();
  EXPECT_FALSE(queue.waitForExpected(std::chrono::milliseconds(50)));
  release = true;
  ASSERT_TRUE(queue.waitForExpected(std::chrono::seconds(20)));
  queue.drain();
  EXPECT_TRUE(user.isCompleted());
  EXPECT_TRUE(user.isFaulted());
}

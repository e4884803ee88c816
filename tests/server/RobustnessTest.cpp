// What an operator relies on: rate limits, malformed requests answered without harm, acknowledged
// writes surviving a kill, and two servers sharing one PostgreSQL database.

#include <atomic>
#include <mutex>
#include <thread>

#include "ServerFixture.h"

namespace server_test {
namespace {

using nlohmann::json;

using RobustnessTest = ServerFixture;

// The prefix "HTTP/1.1 " takes 9 characters and the code the next 3, hence the minimum of 12:
// "HTTP/1.1 413 ..." gives 413. An empty or cut answer gives 0, which the callers read as no
// answer.
int statusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

TEST_P(RobustnessTest, RateLimitsAnswer429WithRetryAfter) {
  // The limits are small enough to reach by hand, and the window of 600 seconds is meant to
  // outlast the test so that no count runs out between steps.
  auto& server = start({"--rate-ip", "4", "--rate-account", "2", "--rate-window", "600"});
  ASSERT_EQ(
      server
          .call("POST", "/v1/accounts",
                json{{"email", "a@example.com"}, {"password", "12345678"}, {"displayName", "A"}})
          .status,
      201);
  struct Step {
    const char* route;
    json body;
    int status;
  };
  const Step steps[] = {
      // route, body, status; limits: 4 per address and 2 per e-mail address for each route
      {"/v1/sessions", {{"email", "a@example.com"}, {"password", "wrong one"}}, 401},
      {"/v1/sessions", {{"email", "A@example.com"}, {"password", "12345678"}}, 200},
      {"/v1/sessions", {{"email", "a@example.com"}, {"password", "12345678"}}, 429},
      {"/v1/sessions", {{"email", "b@example.com"}, {"password", "12345678"}}, 401},
      {"/v1/sessions", {{"email", "c@example.com"}, {"password", "12345678"}}, 429},
      {"/v1/accounts/anonymous", json::object(), 201},
      {"/v1/accounts/anonymous", json::object(), 201},
      {"/v1/accounts/anonymous", json::object(), 201},
      {"/v1/accounts/anonymous", json::object(), 429},
      {"/v1/password-resets", {{"email", "a@example.com"}}, 202},
      {"/v1/password-resets", {{"email", "a@example.com"}}, 202},
      {"/v1/password-resets", {{"email", "a@example.com"}}, 429},
  };
  for (const auto& step : steps) {
    Reply reply = server.call("POST", step.route, step.body);
    EXPECT_EQ(reply.status, step.status) << step.route << " " << step.body;
    if (step.status == 429) {
      EXPECT_EQ(reply.body["error"]["code"], "rate_limited");
      // This has to be an ASSERT, because the next line dereferences the result of find. The value
      // must be whole seconds, at least 1 and no longer than the window.
      ASSERT_TRUE(reply.headers.count("Retry-After")) << step.route;
      int wait = std::stoi(reply.headers.find("Retry-After")->second);
      EXPECT_GE(wait, 1);
      EXPECT_LE(wait, 600);
    }
  }
}

// The requests are written out byte by byte, as an HTTP client library would not send most of them
// in this broken form.
TEST_P(RobustnessTest, MalformedRequestsGetAnErrorAndTheServerCarriesOn) {
  auto& server = start();
  Player player = server.anonymous();
  std::string auth = "Authorization: Bearer " + player.token + "\r\n";
  // Takes Content-Length from the real body size, so the request itself is well formed and the
  // answer depends on what the body holds. Each header passed in must bring its own line ending,
  // as auth does.
  auto post = [](const std::string& path, const std::string& headers, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // Announces a body but sends none. The length is pasted in as text, so "5\r\nContent-Length: 6"
  // turns into two headers.
  auto sized = [](const std::string& length) {
    return "POST /v1/sessions HTTP/1.1\r\nHost: t\r\nContent-Length: " + length + "\r\n\r\n";
  };
  std::string chunked =
      "POST /v1/armys HTTP/1.1\r\nHost: t\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n";
  // Chunk sizes are hexadecimal: 1000 is 4096 bytes, and 20 chunks make 81920, over the limit of
  // 65536. No total is announced, so the server can only notice while it reads.
  for (int i = 0; i < 20; ++i)
    chunked += "1000\r\n" + std::string(4096, 'a') + "\r\n";
  chunked += "0\r\n\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;  // 0: any 4xx, or the connection closed without an answer
    bool endAfterSending = false;
  };
  // Strings with NUL bytes are given their length, as they would otherwise end at the first NUL. A
  // length made of digits but too large, such as 2^64, is 413, while one that isn't a plain number
  // is 400. The nested brackets add up to 60000 bytes, below the 65536 limit, so they are refused
  // for their content and not their size.
  const Case cases[] = {
      {"garbage request line", "GARBAGE\r\n\r\n", 0},
      {"binary noise", std::string("\x00\xff\x01\r\n\r\n", 7), 0},
      // A length that is no byte count, or one over the limit, is refused before any body is
      // read; the connection stays open, so an answer that waited for the body would not come.
      {"bad content length", sized("abc"), 400},
      {"negative content length", sized("-1"), 400},
      {"content length with a sign", sized("+5"), 400},
      {"two content lengths", sized("5\r\nContent-Length: 6"), 400},
      {"content length of 2^64", sized("18446744073709551616"), 413},
      {"huge content length", sized("99999999999999999999"), 413},
      {"body over 64 KiB announced", sized("65537"), 413},
      {"body over 64 KiB", post("/v1/armys", auth, std::string(70000, ' ')), 413},
      {"chunked body over 64 KiB", chunked, 413},
      {"truncated body",
       "POST /v1/sessions HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\n{\"em", 0},
      {"long header",
       "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Long: " + std::string(20000, 'h') + "\r\n\r\n", 0},
      {"cut JSON", post("/v1/sessions", "", "{\"email\":"), 400},
      {"NUL bytes", post("/v1/sessions", "", std::string("\0\0\0", 3)), 400},
      {"invalid UTF-8", post("/v1/sessions", "", "{\"email\":\"\xff\xfe\",\"password\":\"x\"}"),
       400},
      {"deep nesting", post("/v1/armys", auth, std::string(30000, '[') + std::string(30000, ']')),
       400},
      {"huge number", post("/v1/armys", auth, "{\"ArmyLevel\":1e999}"), 400},
      {"number as id", post("/v1/armys", auth, "{\"ArmyLevel\":99999999999999999999999}"), 400},
      {"path outside the id alphabet",
       "GET /v1/armys/..%2F..%2Fetc HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n", 400},
      {"bad escape in query",
       "GET /v1/armys?field=ArmyLevel&min=%ZZ HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n", 400},
      {"oversized token",
       "GET /v1/accounts/me HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " +
           std::string(5000, 'x') + "\r\n\r\n",
       401},
      {"other scheme",
       "GET /v1/accounts/me HTTP/1.1\r\nHost: t\r\nAuthorization: Basic YTpi\r\n\r\n", 401},
      {"unknown route", "GET /v2/whatever HTTP/1.1\r\nHost: t\r\n\r\n", 404},
      {"wrong method", "PUT /v1/armys HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n", 405},
  };
  for (const auto& c : cases) {
    std::string answer = server.raw(c.request, c.endAfterSending);
    int status = statusOf(answer);
    // Closing without an answer is fine here, but a 2xx or a 5xx fails.
    if (c.status == 0) {
      EXPECT_TRUE(answer.empty() || (status >= 400 && status < 500)) << c.what << ": " << answer;
    } else {
      EXPECT_EQ(status, c.status) << c.what << ": " << answer.substr(0, 300);
    }
    // The error format is checked only when a JSON object directly follows the headers, so a
    // refusal without such a body passes on its status alone.
    if (status >= 400 && answer.find("\r\n\r\n{") != std::string::npos) {
      EXPECT_NE(answer.find("\"error\""), std::string::npos) << c.what;
    }
    // Stops at the first request that brings the server down, so the message names the one that
    // did it.
    ASSERT_EQ(server.call("GET", "/v1/health").status, 200) << "after " << c.what;
  }
  // The unread body of a refused request is never taken for a request of its own: the
  // connection closes after the one answer.
  std::string stream =
      server.rawUntilClosed(sized("65537") + "GET /v1/health HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(statusOf(stream), 413) << stream;
  // The search starts at 1 to skip the status line at position 0. A second one would mean that the
  // GET sent behind the refused request was answered as well.
  EXPECT_EQ(stream.find("HTTP/1.1", 1), std::string::npos) << stream;
  // Several of the requests above carried this token in their headers, including refused ones.
  EXPECT_EQ(server.log().find(player.token), std::string::npos) << "a token reached the log";
}

// Six writers create documents until the server is killed. Only those answered with 201 are noted,
// and each must be readable after a restart. A write cut off by the kill may be stored or not, and
// it isn't counted.
TEST_P(RobustnessTest, AcknowledgedWritesSurviveAKill) {
  auto& server = start();
  Player player = server.anonymous();
  struct Written {
    std::string id;
    int level;
  };
  std::mutex mutex;
  std::vector<Written> acknowledged;
  std::atomic<bool> stopWriting = false;
  std::vector<std::thread> writers;
  for (int w = 0; w < 6; ++w) {
    writers.emplace_back([&, w] {
      // A client for each thread lets six requests be under way at once, so the kill can hit
      // several writes together.
      httplib::Client client("127.0.0.1", server.port());
      httplib::Headers headers = {{"Authorization", "Bearer " + player.token}};
      for (int i = 0; !stopWriting; ++i) {
        // Makes each level unique while a writer stays below 100000 writes: writer 2 sends 200005
        // on its sixth. A document stored under the wrong id would then show a wrong level.
        int level = w * 100000 + i;
        auto result = client.Post("/v1/armys", headers, json{{"ArmyLevel", level}}.dump(),
                                  "application/json");
        // Also the way out after the kill, when requests get no result.
        if (!result || result->status != 201) break;
        std::lock_guard lock(mutex);
        acknowledged.push_back({json::parse(result->body)["id"], level});
      }
    });
  }
  // Waits at most about 15 seconds (3000 times 5 ms) for 300 writes. The inner block frees the
  // lock before the sleep; held longer, it would block the writers from adding to the list.
  for (int wait = 0; wait < 3000; ++wait) {
    {
      std::lock_guard lock(mutex);
      if (acknowledged.size() >= 300) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The kill comes before the stop flag on purpose: with the flag set first, the writers could
  // finish their requests and the server would die idle.
  server.kill();
  stopWriting = true;
  // After the joins no other thread touches the list, so it is read without the lock from here on.
  for (auto& writer : writers)
    writer.join();
  ASSERT_GE(acknowledged.size(), 300u);

  auto& restarted = start();
  Player reader = restarted.anonymous();
  std::size_t missing = 0;
  for (const auto& written : acknowledged) {
    Reply reply = restarted.call("GET", "/v1/armys/" + written.id, std::nullopt, reader.token);
    // The level is looked at only after a 200, since an error body has no fields to compare.
    if (reply.status != 200 || reply.body["fields"]["ArmyLevel"] != written.level) ++missing;
  }
  EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged writes";
}

TEST_P(RobustnessTest, ServesHttpsWithTheGivenCertificate) {
  if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "TLS does not depend on the store";
  // A self-signed certificate made for this test.
  auto cert = database_->folder() / "cert.pem", key = database_->folder() / "key.pem";
  // -nodes leaves the key without a passphrase, so nothing has to be typed in. The output is
  // thrown away, which leaves the exit status as the only sign of failure.
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
      key.string() + " -out " + cert.string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
  auto& server = start({"--tls-cert", cert.string(), "--tls-key", key.string()});
  Player player = server.anonymous();
  EXPECT_EQ(server.call("GET", "/v1/accounts/me", std::nullopt, player.token).status, 200);
  // Plain HTTP on the same port gets no answer.
  httplib::Client plain("127.0.0.1", server.port());
  // Limits the wait in case the server keeps the connection open without answering.
  plain.set_read_timeout(3, 0);
  auto answer = plain.Get("/v1/health");
  EXPECT_TRUE(!answer || answer->status != 200);
}

TEST_P(RobustnessTest, TwoServersShareOnePostgresDatabase) {
  if (GetParam() != Backend::Postgres)
    GTEST_SKIP() << "several servers share a PostgreSQL database; SQLite serves one machine";
  auto& first = start();
  auto second = another();
  // Registers with an e-mail address and password, because the second server has to sign in to the
  // same account further down.
  Reply registered = first.call(
      "POST", "/v1/accounts",
      json{{"email", "both@example.com"}, {"password", "12345678"}, {"displayName", "Both"}});
  ASSERT_EQ(registered.status, 201);
  Player player{registered.body["userId"], registered.body["token"]};
  // A session opened on one server is valid on the other.
  ASSERT_EQ(
      first.call("PATCH", "/v1/armys/" + player.id, json{{"ArmyLevel", 12}}, player.token).status,
      200);
  Reply read = second->call("GET", "/v1/armys/" + player.id, std::nullopt, player.token);
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.body["fields"]["ArmyLevel"], 12);
  Reply query = second->call("GET", "/v1/armys?field=ArmyLevel&min=12", std::nullopt, player.token);
  // Asserted before the first element is used. A count of exactly one also needs a database with
  // no other army at level 12 or above.
  ASSERT_EQ(query.body["documents"].size(), 1u);
  EXPECT_EQ(query.body["documents"][0]["id"], player.id);
  Reply signedIn = second->call("POST", "/v1/sessions",
                                json{{"email", "both@example.com"}, {"password", "12345678"}});
  EXPECT_EQ(signedIn.status, 200);
  // Sign-out through one is seen by the other at once.
  EXPECT_EQ(second->call("DELETE", "/v1/sessions/current", std::nullopt, player.token).status, 204);
  // Would fail if the first server kept trusting a session it had already accepted instead of
  // checking the shared database.
  EXPECT_EQ(first.call("GET", "/v1/accounts/me", std::nullopt, player.token).status, 401);
}

IRONFIELD_SERVER_BACKENDS(RobustnessTest);

}  // namespace
}  // namespace server_test

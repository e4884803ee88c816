// Accounts over HTTP: anonymous sign-up, registration, sign-in and sign-out, the display name and
// the password reset through the outbox.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "ServerFixture.h"

namespace server_test {
namespace {

using nlohmann::json;

using AccountsTest = ServerFixture;

// regex_match must cover the whole string, so a longer id fails as surely as a shorter one.
bool isAccountId(const std::string& id) {
  return std::regex_match(id, std::regex("[A-Za-z0-9]{20}"));
}

// Every mail in the outbox, oldest first, waiting up to 10 s for `count` of them.
std::vector<std::string> mails(const std::filesystem::path& outbox, std::size_t count) {
  std::vector<std::string> texts;
  // 500 tries with 20 ms between them make up the 10 s. On running out, the mails found so far are
  // returned, and the caller's size check reports the shortfall.
  for (int attempt = 0; attempt < 500; ++attempt) {
    // Each try reads the folder afresh, so the texts of the previous try are dropped to avoid
    // duplicates.
    texts.clear();
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(outbox)) {
      for (const auto& entry : std::filesystem::directory_iterator(outbox))
        if (entry.path().extension() == ".eml") files.push_back(entry.path());
    }
    // Directory iteration has no defined order. Sorting by path gives oldest first as long as the
    // file names sort by time.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      texts.push_back(text.str());
    }
    // More mails than asked for are returned too, which lets callers detect an unwanted one by
    // comparing the exact size.
    if (texts.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return texts;
}

std::string resetCode(const std::string& mail) {
  std::smatch match;
  // ASSERT cannot be used in a function that returns a value, so a failed search is recorded here
  // and the function still returns. The match is then empty, hence the size check before reading
  // group 1.
  EXPECT_TRUE(std::regex_search(mail, match, std::regex("reset code: ([A-Za-z0-9_-]{43})")))
      << mail;
  return match.size() > 1 ? match[1].str() : "";
}

TEST_P(AccountsTest, AnonymousSignUpGivesASessionOfANewAccount) {
  auto& server = start();
  Reply first = server.call("POST", "/v1/accounts/anonymous", json::object());
  ASSERT_EQ(first.status, 201);
  std::string id = first.body["userId"];
  EXPECT_TRUE(isAccountId(id)) << id;
  // Comparing the whole object also catches extra fields, so adding one to the account reply means
  // updating this expectation.
  EXPECT_EQ(first.body["account"],
            json({{"userId", id}, {"displayName", ""}, {"email", ""}, {"anonymous", true}}));
  EXPECT_GT(first.body["expiresAt"].get<std::int64_t>(), std::time(nullptr));
  EXPECT_EQ(first.body["token"].get<std::string>().size(), 43u);

  Reply me = server.call("GET", "/v1/accounts/me", std::nullopt, first.body["token"]);
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(me.body["userId"], id);
  EXPECT_NE(server.anonymous().id, id);
}

TEST_P(AccountsTest, RegisterSignInAndSignOut) {
  auto& server = start();
  // The spaces and capitals are there to be removed: the reply must carry the trimmed, lower-case
  // address. The display name keeps its capital.
  Reply registered = server.call("POST", "/v1/accounts",
                                 json{{"email", "  Ana.Smith@Example.COM "},
                                      {"password", "correct horse"},
                                      {"displayName", "Ana"}});
  ASSERT_EQ(registered.status, 201) << registered.body;
  std::string id = registered.body["userId"];
  EXPECT_EQ(registered.body["account"], json({{"userId", id},
                                              {"displayName", "Ana"},
                                              {"email", "ana.smith@example.com"},
                                              {"anonymous", false}}));

  // A third spelling of the address must reach the same account, so sign-in has to normalise it as
  // registration does.
  Reply signedIn =
      server.call("POST", "/v1/sessions",
                  json{{"email", "ANA.SMITH@example.com"}, {"password", "correct horse"}});
  ASSERT_EQ(signedIn.status, 200);
  EXPECT_EQ(signedIn.body["userId"], id);
  std::string first = registered.body["token"], second = signedIn.body["token"];
  // Registration already opened a session, and signing in opens a second one beside it. The
  // sign-out checks below depend on having both.
  EXPECT_NE(first, second);

  // Signing out revokes only that session.
  EXPECT_EQ(server.call("DELETE", "/v1/sessions/current", std::nullopt, first).status, 204);
  EXPECT_EQ(server.call("GET", "/v1/accounts/me", std::nullopt, first).status, 401);
  EXPECT_EQ(server.call("GET", "/v1/accounts/me", std::nullopt, second).status, 200);
  // A revoked token cannot sign out again: the request fails as unauthenticated instead of
  // repeating the 204.
  EXPECT_EQ(server.call("DELETE", "/v1/sessions/current", std::nullopt, first).status, 401);
}

TEST_P(AccountsTest, RefusedRegistrationsAndSignIns) {
  auto& server = start();
  // This account has to exist first, since the duplicate address, wrong password and missing
  // password rows below all refer to it.
  ASSERT_EQ(
      server
          .call(
              "POST", "/v1/accounts",
              json{{"email", "taken@example.com"}, {"password", "12345678"}, {"displayName", "T"}})
          .status,
      201);
  struct Case {
    const char* route;
    // A braced list of pairs that each start with a string becomes a JSON object, which is why the
    // rows need no explicit json call.
    json body;
    int status;
    const char* code;
  };
  // The rows sit close to the limits: 7 characters are weak where 8 are accepted, and a password
  // sent as a number is a malformed request, not a weak one. A wrong password and an unknown
  // address expect the same status and code, so the reply does not tell whether an account exists.
  const Case cases[] = {
      // route, body, status, code
      {"/v1/accounts",
       {{"email", "no-at-sign"}, {"password", "12345678"}, {"displayName", "A"}},
       400,
       "invalid_email"},
      {"/v1/accounts",
       {{"email", "@example.com"}, {"password", "12345678"}, {"displayName", "A"}},
       400,
       "invalid_email"},
      {"/v1/accounts",
       {{"email", "a b@example.com"}, {"password", "12345678"}, {"displayName", "A"}},
       400,
       "invalid_email"},
      {"/v1/accounts",
       {{"email", "a@example.com"}, {"password", "1234567"}, {"displayName", "A"}},
       400,
       "weak_password"},
      {"/v1/accounts",
       {{"email", "a@example.com"}, {"password", 12345678}, {"displayName", "A"}},
       400,
       "bad_request"},
      {"/v1/accounts", {{"email", "a@example.com"}, {"password", "12345678"}}, 400, "bad_request"},
      {"/v1/accounts",
       {{"email", "a@example.com"},
        {"password", "12345678"},
        {"displayName", std::string(129, 'n')}},
       400,
       "bad_request"},
      {"/v1/accounts",
       {{"email", "TAKEN@example.com"}, {"password", "12345678"}, {"displayName", "A"}},
       409,
       "email_in_use"},
      {"/v1/sessions",
       {{"email", "taken@example.com"}, {"password", "wrong pass"}},
       401,
       "wrong_credentials"},
      {"/v1/sessions",
       {{"email", "nobody@example.com"}, {"password", "12345678"}},
       401,
       "wrong_credentials"},
      {"/v1/sessions", {{"email", "taken@example.com"}}, 400, "bad_request"},
  };
  for (const auto& c : cases) {
    Reply reply = server.call("POST", c.route, c.body);
    EXPECT_EQ(reply.status, c.status) << c.route << " " << c.body;
    EXPECT_EQ(reply.body["error"]["code"], c.code) << c.route << " " << c.body;
    // Only the type of the message is checked, so its wording can change freely, while the codes
    // above are fixed.
    EXPECT_TRUE(reply.body["error"]["message"].is_string());
  }
}

TEST_P(AccountsTest, DisplayNameIsReadAndSet) {
  auto& server = start();
  Player player = server.anonymous();
  Reply set =
      server.call("PATCH", "/v1/accounts/me", json{{"displayName", "Iron Wolves"}}, player.token);
  ASSERT_EQ(set.status, 200);
  EXPECT_EQ(set.body["displayName"], "Iron Wolves");
  // Reads the name back in a second request, to show it was stored and not just echoed by the
  // first.
  EXPECT_EQ(server.call("GET", "/v1/accounts/me", std::nullopt, player.token).body["displayName"],
            "Iron Wolves");
  // 128 characters of two bytes each fit; 129 do not.
  std::string name;
  // The result is 256 bytes long, so the request would fail if the limit counted bytes instead of
  // characters.
  for (int i = 0; i < 128; ++i)
    name += "\xC3\xA9";
  EXPECT_EQ(
      server.call("PATCH", "/v1/accounts/me", json{{"displayName", name}}, player.token).status,
      200);
  EXPECT_EQ(server.call("PATCH", "/v1/accounts/me", json{{"displayName", name + "e"}}, player.token)
                .status,
            400);
  // The body is valid, so the missing token is the only reason for the refusal.
  EXPECT_EQ(server.call("PATCH", "/v1/accounts/me", json{{"displayName", "X"}}).status, 401);
}

TEST_P(AccountsTest, PasswordResetThroughTheOutbox) {
  auto& server = start();
  Reply registered = server.call(
      "POST", "/v1/accounts",
      json{{"email", "reset@example.com"}, {"password", "old password"}, {"displayName", "R"}});
  ASSERT_EQ(registered.status, 201);
  std::string oldToken = registered.body["token"];

  // Known and unknown addresses answer alike; only the known one gets a mail.
  Reply unknown = server.call("POST", "/v1/password-resets", json{{"email", "nobody@example.com"}});
  // The capitals differ from the registered address, yet the mail below must go to the stored
  // lower-case form.
  Reply known = server.call("POST", "/v1/password-resets", json{{"email", "Reset@Example.com"}});
  EXPECT_EQ(unknown.status, 202);
  EXPECT_EQ(known.status, 202);
  EXPECT_EQ(unknown.body, known.body);
  auto sent = mails(outbox(), 1);
  // The unknown address was asked for first, so a mail wrongly sent to it could show up here as a
  // second one.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("To: <reset@example.com>\r\n"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("Subject: "), std::string::npos);
  EXPECT_NE(sent[0].find("\r\n\r\n"), std::string::npos);
  std::string code = resetCode(sent[0]);

  // Confirming carries no session token; the mailed code is the only proof of identity.
  auto confirm = [&](const std::string& token, const std::string& password) {
    return server.call("POST", "/v1/password-resets/confirm",
                       json{{"token", token}, {"password", password}});
  };
  // A weak password does not use the code up.
  EXPECT_EQ(confirm(code, "short").body["error"]["code"], "weak_password");
  EXPECT_EQ(confirm("not-a-code", "new password").body["error"]["code"], "invalid_token");
  // Success here also proves that the two refused attempts before it left the code usable, so the
  // order of these calls matters. The repeat after it shows that a code works once.
  EXPECT_EQ(confirm(code, "new password").status, 204);
  EXPECT_EQ(confirm(code, "other password").body["error"]["code"], "invalid_token");

  // The password changed and every session of the account was revoked.
  EXPECT_EQ(server.call("GET", "/v1/accounts/me", std::nullopt, oldToken).status, 401);
  EXPECT_EQ(server
                .call("POST", "/v1/sessions",
                      json{{"email", "reset@example.com"}, {"password", "old password"}})
                .status,
            401);
  EXPECT_EQ(server
                .call("POST", "/v1/sessions",
                      json{{"email", "reset@example.com"}, {"password", "new password"}})
                .status,
            200);

  // A code past its hour no longer works.
  ASSERT_EQ(server.call("POST", "/v1/password-resets", json{{"email", "reset@example.com"}}).status,
            202);
  // The first mail is still in the outbox, so two are awaited and the newer code is the second.
  sent = mails(outbox(), 2);
  ASSERT_EQ(sent.size(), 2u);
  // Moves every expiry far into the past instead of waiting an hour. The password used next is
  // long enough, so only the expiry can cause the refusal.
  sql("UPDATE password_resets SET expires_at = 1", {});
  EXPECT_EQ(confirm(resetCode(sent[1]), "third password").body["error"]["code"], "invalid_token");
}

// A one-message SMTP server on a loopback port: answers the dialogue and keeps what DATA carried.
class SmtpSink {
 public:
  // The port stays zero in the address, so the system picks a free one and getsockname reads it
  // back. Listening starts before the constructor returns, so a client may connect at once and
  // waits in the queue until the thread accepts it. The thread starts last, when the listener and
  // all members it uses are ready.
  SmtpSink() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SmtpSink() {
    // On Linux this wakes a thread still blocked in accept, which closing the descriptor alone
    // would not do. Without it the join below could hang when no client ever connected.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  /// The dialogue and message once the client has quit (empty if none came in 10 s).
  std::string transcript() {
    std::unique_lock lock(mutex_);
    // The predicate covers both a wake-up without cause and a dialogue that ended before this
    // call. After 10 s the still empty transcript is returned.
    done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; });
    return transcript_;
  }

 private:
  void serve() {
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    // Limits each recv to 10 s, so a client that falls silent without closing cannot hold the
    // thread for ever.
    timeval timeout{10, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    auto say = [&](const std::string& line) {
      // With MSG_NOSIGNAL, writing to a connection the client has closed returns an error instead
      // of raising SIGPIPE, which would end the test process.
      send(client, line.data(), line.size(), MSG_NOSIGNAL);
    };
    // In SMTP the server speaks first, and the client waits for this greeting.
    say("220 sink ESMTP\r\n");
    std::string pending, text;
    bool inData = false;
    char buffer[4096];
    for (;;) {
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      // TCP keeps no line boundaries, so one read may hold several lines or part of one. After
      // "EHLO a\r\nMA" the first line is answered and "MA" stays in pending until the rest
      // arrives.
      while ((end = pending.find("\r\n")) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        text += line + "\n";
        // Tested before the commands, so a mail line that happens to begin with QUIT or DATA is
        // kept as text and gets no answer. A lone dot ends the message.
        if (inData) {
          if (line == ".") {
            inData = false;
            say("250 queued\r\n");
          }
        } else if (line.rfind("EHLO", 0) == 0 || line.rfind("HELO", 0) == 0) {
          // A space after the code marks the last line of an SMTP reply, so this single line
          // announces no extensions at all.
          say("250 sink\r\n");
        } else if (line.rfind("DATA", 0) == 0) {
          inData = true;
          say("354 go on\r\n");
        } else if (line.rfind("QUIT", 0) == 0) {
          // The loop goes on after the answer and ends when the client closes the connection and
          // recv returns 0.
          say("221 bye\r\n");
        } else {
          say("250 ok\r\n");
        }
      }
    }
    close(client);
    // The text is collected in a local variable and published under the lock only now, so a
    // waiting reader sees either nothing or the complete dialogue.
    std::lock_guard lock(mutex_);
    transcript_ = text;
    finished_ = true;
    done_.notify_all();
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::string transcript_;
  bool finished_ = false;
};

// The reset mail goes to the SMTP server given by --smtp. The sink offers no STARTTLS, so it gets
// the mail only when plain text is allowed; otherwise the code never travels in the clear.
TEST_P(AccountsTest, ResetMailGoesToTheSmtpServerOnlyOverTlsUnlessPlainIsAllowed) {
  for (bool allowPlain : {true, false}) {
    SCOPED_TRACE(allowPlain ? "--smtp-plain" : "TLS required");
    SmtpSink sink;
    std::vector<std::string> options = {"--smtp", "smtp://127.0.0.1:" + std::to_string(sink.port()),
                                        "--mail-from", "Ironfield <accounts@ironfield.example>"};
    if (allowPlain) options.push_back("--smtp-plain");
    auto& server = start(options);
    const std::string email = allowPlain ? "plain@example.com" : "tls@example.com";
    ASSERT_EQ(server
                  .call("POST", "/v1/accounts",
                        json{{"email", email}, {"password", "12345678"}, {"displayName", "S"}})
                  .status,
              201);
    ASSERT_EQ(server.call("POST", "/v1/password-resets", json{{"email", email}}).status, 202);
    std::string transcript = sink.transcript();
    // Shows that the server did connect. Without this, the checks for missing commands below would
    // also pass if it had never tried.
    EXPECT_NE(transcript.find("EHLO"), std::string::npos) << transcript;
    EXPECT_FALSE(std::filesystem::exists(outbox())) << "the mail went to the outbox as well";
    if (!allowPlain) {
      // The client has to give up before naming sender or recipient, so not even the addresses are
      // sent unencrypted.
      EXPECT_EQ(transcript.find("MAIL FROM"), std::string::npos) << transcript;
      EXPECT_EQ(transcript.find("DATA"), std::string::npos) << transcript;
      continue;
    }
    // The envelope carries the bare address, without the display name given in --mail-from.
    EXPECT_NE(transcript.find("MAIL FROM:<accounts@ironfield.example>"), std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("RCPT TO:<" + email + ">"), std::string::npos) << transcript;
    // The code is taken from what travelled over the connection, so a 204 shows that the delivered
    // mail is usable as it stands.
    EXPECT_EQ(server
                  .call("POST", "/v1/password-resets/confirm",
                        json{{"token", resetCode(transcript)}, {"password", "new password"}})
                  .status,
              204);
    // Checked after the confirmation, so the log covers the request, the sending and the use of
    // the code.
    EXPECT_EQ(server.log().find(resetCode(transcript)), std::string::npos) << "the code was logged";
  }
}

IRONFIELD_SERVER_BACKENDS(AccountsTest);

}  // namespace
}  // namespace server_test

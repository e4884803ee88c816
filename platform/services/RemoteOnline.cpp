#include "platform/services/RemoteOnline.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/services/ArmyDocumentRules.h"
#include "platform/services/EmbeddedOnline.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceError.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// Largest answer read: a query of the most documents the game asks for is far below it.
constexpr std::size_t kMaxAnswerBytes = 8u << 20;

// What one request to the server gave: its status and JSON body, or the failure to show.
struct Answer {
  int status = 0;
  Json body;
  std::optional<ServiceError> error;

  bool ok() const { return !error; }
};

// Ids in a request path: only the letters, digits, '-' and '_' the server hands out, so an id read
// from a document can never change which route a request reaches.
bool safeId(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  for (unsigned char c : id) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// The server's error object, or a generic text when the body is not one.
ServiceError errorOf(int status, const std::string& body) {
  const Json doc = Json::parse(body, nullptr, false);
  if (doc.is_object() && doc.contains("error") && doc["error"].is_object()) {
    const Json& error = doc["error"];
    // Either may be missing or of another type: only strings are read.
    auto text = [&](const char* key) {
      return error.contains(key) && error[key].is_string() ? error[key].get<std::string>()
                                                           : std::string();
    };
    ServiceError out;
    out.code = text("code");
    out.message = text("message");
    if (!out.code.empty() && !out.message.empty()) return out;
  }
  ServiceError unreadable = ServiceErrors::unreadableAnswer();
  unreadable.message += " (HTTP " + std::to_string(status) + ")";
  return unreadable;
}

// A session token goes back in every request's Authorization header: only the visible ASCII
// characters a token can hold, so no answer can add a line to a later request.
bool safeToken(const std::string& token) {
  if (token.empty() || token.size() > 512) return false;
  for (unsigned char c : token) {
    if (c <= ' ' || c >= 0x7f) return false;
  }
  return true;
}

// A session object of the server: token and account.
std::optional<StoredSession> sessionOf(const Json& body, const std::string& backend) {
  if (!body.is_object() || !body.contains("token") || !body["token"].is_string() ||
      !body.contains("account") || !body["account"].is_object())
    return std::nullopt;
  StoredSession session;
  session.backend = backend;
  session.token = body["token"].get<std::string>();
  const Json& account = body["account"];
  if (!account.contains("userId") || !account["userId"].is_string()) return std::nullopt;
  session.user.userId = account["userId"].get<std::string>();
  if (account.contains("displayName") && account["displayName"].is_string())
    session.user.displayName = account["displayName"].get<std::string>();
  if (account.contains("email") && account["email"].is_string())
    session.user.email = account["email"].get<std::string>();
  if (account.contains("anonymous") && account["anonymous"].is_boolean())
    session.user.anonymous = account["anonymous"].get<bool>();
  if (!safeToken(session.token) || session.user.userId.empty()) return std::nullopt;
  return session;
}

// A document object of the server.
std::optional<DocumentSnapshot> documentOf(const Json& body) {
  if (!body.is_object() || !body.contains("id") || !body["id"].is_string() ||
      !body.contains("fields"))
    return std::nullopt;
  std::optional<FieldMap> fields = fieldsFromJson(body["fields"]);
  if (!fields) return std::nullopt;
  return DocumentSnapshot{body["id"].get<std::string>(), true, std::move(*fields)};
}

}  // namespace

/// The connection to the server: one worker thread that sends requests in the order they were
/// asked for, so no request of the game ever waits on the main thread.
class RemoteConnection {
 public:
  using Job = std::function<void(RemoteConnection&)>;

  RemoteConnection(std::string baseUrl, float timeoutSeconds)
      : baseUrl_(std::move(baseUrl)), state_(std::make_shared<State>()) {
    const auto seconds = static_cast<time_t>(timeoutSeconds);
    const auto micros = static_cast<time_t>((timeoutSeconds - static_cast<float>(seconds)) * 1e6f);
    state_->client = std::make_unique<httplib::Client>(baseUrl_);
    state_->client->set_connection_timeout(seconds, micros);
    state_->client->set_read_timeout(seconds, micros);
    state_->client->set_write_timeout(seconds, micros);
    state_->client->set_keep_alive(true);
    // Each read may wait the timeout; the whole answer gets a few of them.
    state_->answerTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(4.0f * timeoutSeconds));
    worker_ = std::thread([state = state_] { run(*state); });
  }
  ~RemoteConnection() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->wake.notify_all();
    // A request the server does not answer would keep the game waiting for its timeout: the
    // worker then finishes on its own and delivers nothing. The last owner may also be a job's
    // answer handler on the worker itself, which cannot wait for its own thread.
    if (state_->busy || worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();
    } else {
      worker_.join();
    }
  }
  RemoteConnection(const RemoteConnection&) = delete;
  RemoteConnection& operator=(const RemoteConnection&) = delete;

  const std::string& baseUrl() const { return baseUrl_; }

  /// The session token sent with every request from now on ("" for none).
  void setToken(const std::string& token) {
    std::lock_guard lock(state_->mutex);
    state_->token = token;
  }
  std::string token() const {
    std::lock_guard lock(state_->mutex);
    return state_->token;
  }

  /// Sends a request on the worker with the session token current when it goes out (or with
  /// `token` when given); `done` runs there with the answer.
  void send(std::string method, std::string path, std::optional<Json> body,
            std::function<void(Answer)> done, std::optional<std::string> token = std::nullopt) {
    // Counted as expected until the job is gone (run, or dropped with the connection).
    auto expected = MainThreadQueue::instance().expect();
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back([method = std::move(method), path = std::move(path),
                            body = std::move(body), done = std::move(done),
                            token = std::move(token), expected](State& state) mutable {
      Answer answer = request(state, method, path, body, token);
      if (body) body->clear();  // the request may have carried a password
      if (!state.stopping) done(std::move(answer));
    });
    state_->wake.notify_one();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(State&)>> jobs;
    std::unique_ptr<httplib::Client> client;
    std::chrono::steady_clock::duration answerTime{};
    std::string token;
    bool stopping = false;
    std::atomic<bool> busy = false;
  };

  static void run(State& state) {
    for (;;) {
      std::function<void(State&)> job;
      {
        std::unique_lock lock(state.mutex);
        state.wake.wait(lock, [&] { return state.stopping || !state.jobs.empty(); });
        if (state.stopping) return;
        job = std::move(state.jobs.front());
        state.jobs.pop_front();
        state.busy = true;
      }
      job(state);
      state.busy = false;
    }
  }

  static Answer request(State& state, const std::string& method, const std::string& path,
                        const std::optional<Json>& body, const std::optional<std::string>& given) {
    httplib::Headers headers = {{"Accept", "application/json"}};
    if (std::string token = given ? *given : [&] {
          std::lock_guard lock(state.mutex);
          return state.token;
        }();
        !token.empty())
      headers.emplace("Authorization", "Bearer " + token);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = std::move(headers);
    if (method == "POST" || method == "PATCH") {
      request.body = body ? body->dump() : std::string();
      request.set_header("Content-Type", "application/json");
    }
    // The answer is read here, so that an endless or trickling one cannot fill the memory or
    // keep the request open for ever: past kMaxAnswerBytes or the answer time it is dropped.
    std::string received;
    bool tooLarge = false;
    bool tooSlow = false;
    const auto deadline = std::chrono::steady_clock::now() + state.answerTime;
    request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t,
                                   std::uint64_t) {
      tooLarge = received.size() + size > kMaxAnswerBytes;
      tooSlow = std::chrono::steady_clock::now() > deadline;
      if (tooLarge || tooSlow) return false;
      received.append(data, size);
      return true;
    };
    httplib::Result result = state.client->send(request);
    Answer answer;
    if (tooLarge) {
      answer.error = ServiceErrors::unreadableAnswer();
      return answer;
    }
    if (!result) {
      const httplib::Error error = result.error();
      answer.error =
          tooSlow || error == httplib::Error::ConnectionTimeout || error == httplib::Error::Read
              ? ServiceErrors::timedOut()
              : ServiceErrors::unreachable();
      return answer;
    }
    const std::string& text = received.empty() ? result->body : received;
    answer.status = result->status;
    if (answer.status >= 400) {
      answer.error = errorOf(answer.status, text);
      return answer;
    }
    // The server answers every request it did with 2xx; anything else (a redirect, an interim
    // answer, a status that is no HTTP status) is not its answer.
    if (answer.status < 200 || answer.status > 299) {
      answer.error = ServiceErrors::unreadableAnswer();
      answer.error->message += " (HTTP " + std::to_string(answer.status) + ")";
      return answer;
    }
    if (text.empty()) return answer;
    answer.body = Json::parse(text, nullptr, false);
    if (answer.body.is_discarded()) answer.error = ServiceErrors::unreadableAnswer();
    return answer;
  }

  std::string baseUrl_;
  std::shared_ptr<State> state_;
  std::thread worker_;
};

namespace {

// Runs on the main thread between frames, unless `owner` is gone by then.
template <class T, class F>
void onMainThread(const std::weak_ptr<T>& owner, F then) {
  MainThreadQueue::instance().post([owner, then = std::move(then)]() mutable {
    if (std::shared_ptr<T> self = owner.lock()) then(*self);
  });
}

}  // namespace

// ---- Accounts -----------------------------------------------------------------------------------

/// The sign-in service of the server.
class RemoteAuthService : public AuthService,
                          public std::enable_shared_from_this<RemoteAuthService> {
 public:
  RemoteAuthService(std::shared_ptr<RemoteConnection> connection, SessionFile session)
      : connection_(std::move(connection)), session_(std::move(session)) {}

  /// Signs in the player of the kept session at once, then checks it with the server.
  void resumeKeptSession() {
    std::optional<StoredSession> kept = session_.load();
    if (!kept || kept->backend != connection_->baseUrl()) return;
    connection_->setToken(kept->token);
    setCurrentUser(kept->user);
    std::weak_ptr<RemoteAuthService> weak = weak_from_this();
    connection_->send("GET", "/v1/accounts/me", std::nullopt, [weak](Answer answer) {
      onMainThread(weak, [answer = std::move(answer)](RemoteAuthService& self) {
        if (answer.ok()) {
          self.refreshAccount(answer.body);
        } else {
          self.sessionRefused(answer);
        }
      });
    });
  }

  Task<AuthUser> createUserWithEmailAndPassword(const std::string& email,
                                                const std::string& password) override {
    return signIn("/v1/accounts",
                  Json{{"email", email}, {"password", password}, {"displayName", ""}});
  }
  Task<AuthUser> signInWithEmailAndPassword(const std::string& email,
                                            const std::string& password) override {
    return signIn("/v1/sessions", Json{{"email", email}, {"password", password}});
  }
  Task<AuthUser> signInAnonymously() override {
    return signIn("/v1/accounts/anonymous", Json::object());
  }

  Task<NoResult> sendPasswordResetEmail(const std::string& email) override {
    Task<NoResult> task;
    connection_->send("POST", "/v1/password-resets", Json{{"email", email}},
                      [task](Answer answer) mutable {
                        if (answer.ok()) {
                          task.succeed({});
                        } else {
                          task.fail(*answer.error);
                        }
                      });
    return task;
  }

  Task<NoResult> updateUserProfile(const std::string& displayName) override {
    Task<NoResult> task;
    if (!currentUser()) {
      task.fail(ServiceErrors::unauthenticated());
      return task;
    }
    std::weak_ptr<RemoteAuthService> weak = weak_from_this();
    connection_->send(
        "PATCH", "/v1/accounts/me", Json{{"displayName", displayName}},
        [weak, task](Answer answer) mutable {
          onMainThread(weak, [answer = std::move(answer), task](RemoteAuthService& self) mutable {
            if (!answer.ok()) {
              self.sessionRefused(answer);
              task.fail(*answer.error);
              return;
            }
            self.refreshAccount(answer.body);
            task.succeed({});
          });
        });
    return task;
  }

  void signOut() override {
    // The server forgets the session; the request carries the token that is being dropped.
    if (std::string token = connection_->token(); !token.empty())
      connection_->send(
          "DELETE", "/v1/sessions/current", std::nullopt, [](Answer) {}, token);
    // Later requests go without the token; the user changes between frames.
    connection_->setToken("");
    onMainThread(weak_from_this(), [](RemoteAuthService& self) { self.forget(); });
  }

  /// A request answered "unauthenticated": the kept session is over.
  void sessionRefused(const Answer& answer) {
    if (!answer.error || answer.error->code != "unauthenticated" || !currentUser()) return;
    spdlog::info("The server ended the session; sign in again");
    connection_->setToken("");
    forget();
  }

 private:
  Task<AuthUser> signIn(const std::string& path, Json body) {
    Task<AuthUser> task;
    std::weak_ptr<RemoteAuthService> weak = weak_from_this();
    std::shared_ptr<RemoteConnection> connection = connection_;
    connection_->send(
        "POST", path, std::move(body), [weak, task, connection](Answer answer) mutable {
          if (!answer.ok()) {
            task.fail(*answer.error);
            return;
          }
          std::optional<StoredSession> session = sessionOf(answer.body, connection->baseUrl());
          if (!session) {
            task.fail(ServiceErrors::unreadableAnswer());
            return;
          }
          // Requests asked for after this one carry the new session.
          connection->setToken(session->token);
          onMainThread(weak,
                       [session = std::move(*session), task](RemoteAuthService& self) mutable {
                         self.session_.save(session);
                         self.setCurrentUser(session.user);
                         task.succeed(session.user);
                       });
        });
    return task;
  }

  void refreshAccount(const Json& account) {
    if (!currentUser() || !account.is_object() || !account.contains("userId") ||
        !account["userId"].is_string() || account["userId"] != currentUser()->userId)
      return;
    AuthUser user = *currentUser();
    if (account.contains("displayName") && account["displayName"].is_string())
      user.displayName = account["displayName"].get<std::string>();
    if (user == *currentUser()) return;
    session_.save({connection_->baseUrl(), connection_->token(), user});
    setCurrentUser(user);
  }

  void forget() {
    session_.remove();
    if (currentUser()) setCurrentUser(std::nullopt);
  }

  std::shared_ptr<RemoteConnection> connection_;
  SessionFile session_;
};

// ---- Documents ----------------------------------------------------------------------------------

/// The army documents of the server.
class RemoteDocumentStore : public DocumentStore {
 public:
  RemoteDocumentStore(std::shared_ptr<RemoteConnection> connection,
                      std::weak_ptr<RemoteAuthService> auth)
      : connection_(std::move(connection)), auth_(std::move(auth)) {}

  std::string newDocumentId() override { return randomId(); }

  Task<NoResult> mergeWrite(const DocumentReference& doc, const FieldMap& fields) override {
    if (doc.collection() != kArmyCollection || !safeId(doc.id())) {
      spdlog::warn("Write to {}/{} refused: not an army document id", doc.collection(), doc.id());
      return Task<NoResult>::failedWith(
          ServiceErrors::badRequest("There is no army document \"" + doc.id() + "\"."));
    }
    // A fresh document is created under an id of the server's choosing.
    const bool create = doc.fresh();
    const std::string path = create ? "/v1/armys" : "/v1/armys/" + doc.id();
    Task<NoResult> task;
    auto auth = auth_;
    connection_->send(
        create ? "POST" : "PATCH", path, fieldsToJson(fields),
        [auth, task, where = doc.collection() + "/" + doc.id()](Answer answer) mutable {
          if (answer.ok()) {
            task.succeed({});
            return;
          }
          spdlog::warn("Write to {} failed: {} ({})", where, answer.error->message,
                       answer.error->code);
          refused(auth, answer);
          task.fail(*answer.error);
        });
    return task;
  }

  Task<DocumentSnapshot> read(const DocumentReference& doc) override {
    Task<DocumentSnapshot> task;
    if (doc.collection() != kArmyCollection || !safeId(doc.id())) {
      task.fail(ServiceErrors::badRequest("There is no army document \"" + doc.id() + "\"."));
      return task;
    }
    connection_->send("GET", "/v1/armys/" + doc.id(), std::nullopt,
                      [auth = auth_, task, id = doc.id()](Answer answer) mutable {
                        if (answer.status == 404) {
                          task.succeed(DocumentSnapshot{id, false, {}});
                          return;
                        }
                        if (!answer.ok()) {
                          refused(auth, answer);
                          task.fail(*answer.error);
                          return;
                        }
                        std::optional<DocumentSnapshot> snapshot = documentOf(answer.body);
                        if (!snapshot) {
                          task.fail(ServiceErrors::unreadableAnswer());
                          return;
                        }
                        task.succeed(std::move(*snapshot));
                      });
    return task;
  }

  Task<QuerySnapshot> queryAtLeast(const std::string& collection, const std::string& field,
                                   std::int64_t bound, int limit) override {
    Task<QuerySnapshot> task;
    if (collection != kArmyCollection || armyFieldType(field) != ArmyFieldType::Int) {
      task.fail(ServiceErrors::badRequest("\"" + field +
                                          "\" is not an int field of the army documents."));
      return task;
    }
    const std::string path = "/v1/armys?field=" + field + "&min=" + std::to_string(bound) +
                             "&limit=" + std::to_string(limit);
    connection_->send("GET", path, std::nullopt, [auth = auth_, task](Answer answer) mutable {
      if (!answer.ok()) {
        refused(auth, answer);
        task.fail(*answer.error);
        return;
      }
      if (!answer.body.is_object() || !answer.body.contains("documents") ||
          !answer.body["documents"].is_array()) {
        task.fail(ServiceErrors::unreadableAnswer());
        return;
      }
      QuerySnapshot snapshot;
      for (const Json& entry : answer.body["documents"]) {
        std::optional<DocumentSnapshot> doc = documentOf(entry);
        if (!doc) {
          task.fail(ServiceErrors::unreadableAnswer());
          return;
        }
        snapshot.documents.push_back(std::move(*doc));
      }
      task.succeed(std::move(snapshot));
    });
    return task;
  }

 private:
  // Worker thread: tells the sign-in service when the server ended the session.
  static void refused(const std::weak_ptr<RemoteAuthService>& auth, const Answer& answer) {
    onMainThread(auth, [answer](RemoteAuthService& self) { self.sessionRefused(answer); });
  }

  std::shared_ptr<RemoteConnection> connection_;
  std::weak_ptr<RemoteAuthService> auth_;
};

RemoteServices makeRemoteServices(const std::string& baseUrl, SessionFile session,
                                  float timeoutSeconds) {
  const bool https = baseUrl.rfind("https://", 0) == 0;
  if (!https && baseUrl.rfind("http://", 0) != 0) return {};
  std::string url = baseUrl;
  while (!url.empty() && url.back() == '/')
    url.pop_back();
  if (url.size() <= (https ? 8u : 7u)) return {};
  auto connection = std::make_shared<RemoteConnection>(url, timeoutSeconds);
  auto auth = std::make_shared<RemoteAuthService>(connection, std::move(session));
  auth->resumeKeptSession();
  RemoteServices services;
  services.documents = std::make_shared<RemoteDocumentStore>(connection, auth);
  services.auth = std::move(auth);
  return services;
}

}  // namespace platform

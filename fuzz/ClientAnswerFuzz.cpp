// The online client's side of a server answer: the game's remote sign-in service and document
// store talk to a loopback server that answers every request with the bytes of the input (status
// line, headers and body as they come, the body possibly cut short) and then closes the
// connection. Whatever comes back, each request must end as a success or a failure the game can
// show: no crash, no exception out of the worker thread, no request left waiting. Every request the
// client sends must keep to the headers it means to send, so nothing in an answer (a token with a
// line break, say) can add a header to a later request.
//
// The first byte of an input picks the client operation; the rest is the answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/RemoteOnline.h"

namespace {

// Answers each connection with the current answer, then closes it.
class AnswerServer {
 public:
  AnswerServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("answer server");
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    std::thread([this] { serve(); }).detach();
  }

  int port() const { return port_; }
  void setAnswer(std::string answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

 private:
  void serve() {
    for (;;) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      checkRequest(readRequest(connection));
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        answer = answer_;
      }
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n =
            ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(connection, SHUT_WR);
      ::close(connection);
    }
  }

  // The request's head; its body (Content-Length bytes) is read and dropped, so that closing the
  // connection never resets it under the client.
  static std::string readRequest(int connection) {
    std::string request;
    std::array<char, 4096> buffer{};
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    for (;;) {
      if (headEnd != std::string::npos && request.size() >= headEnd + 4 + wanted) break;
      const ssize_t n = ::recv(connection, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      request.append(buffer.data(), static_cast<std::size_t>(n));
      if (headEnd == std::string::npos &&
          (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
        const std::size_t at = request.find("Content-Length: ");
        if (at != std::string::npos && at < headEnd) wanted = std::stoul(request.substr(at + 16));
      }
    }
    return headEnd == std::string::npos ? request : request.substr(0, headEnd + 2);
  }

  // Every header line of a request is one the client sends on its own.
  static void checkRequest(std::string_view head) {
    constexpr std::array<std::string_view, 8> kSent = {
        "Accept:", "Authorization:", "Content-Length:", "Content-Type:",
        "Host:",   "User-Agent:",    "Connection:",     "Accept-Encoding:"};
    std::size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
      const std::size_t end = head.find("\r\n", start + 2);
      const std::string_view line = head.substr(start + 2, end - start - 2);
      bool known = false;
      for (std::string_view name : kSent)
        known = known || line.substr(0, name.size()) == name;
      if (!known) {
        std::fprintf(stderr, "request line the client never sends: \"%.*s\"\n",
                     static_cast<int>(line.size()), line.data());
        std::abort();
      }
      start = end;
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string answer_;
};

AnswerServer* server = nullptr;
platform::RemoteServices services;

const std::string kSessionAnswer = [] {
  const std::string body =
      R"({"token":"fuzz-token","account":{"userId":"fuzz-user","displayName":"Fuzz",)"
      R"("anonymous":true}})";
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}();

// Runs frames' worth of the main-thread queue until the task ends; a task that outlives the
// client's own timeout by far is a hang.
template <class T>
void finish(const platform::Task<T>& task) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!task.isCompleted()) {
    platform::MainThreadQueue::instance().drain();
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "a request never ended\n");
      std::abort();
    }
    std::this_thread::yield();
  }
  platform::MainThreadQueue::instance().drain();
}

platform::CollectionReference armys() {
  return services.documents->collection("armys");
}

// Each input starts signed in with the same session, so that it runs the same way on its own.
void signedIn() {
  if (services.auth->currentUser() && services.auth->currentUser()->userId == "fuzz-user" &&
      services.auth->currentUser()->displayName == "Fuzz")
    return;
  server->setAnswer(kSessionAnswer);
  finish(services.auth->signInAnonymously());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  server = new AnswerServer;
  services = platform::makeRemoteServices("http://127.0.0.1:" + std::to_string(server->port()),
                                          platform::SessionFile(), 2.0f);
  if (!services.auth || !services.documents) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  signedIn();
  server->setAnswer(std::string(fuzz::text(data + 1, size - 1)));
  platform::AuthService& auth = *services.auth;
  switch (data[0] % 10) {
    case 0:
      finish(auth.signInAnonymously());
      break;
    case 1:
      finish(auth.signInWithEmailAndPassword("fuzz@example.org", "long enough"));
      break;
    case 2:
      finish(auth.createUserWithEmailAndPassword("fuzz@example.org", "long enough"));
      break;
    case 3:
      finish(auth.updateUserProfile("Renamed"));
      break;
    case 4:
      finish(auth.sendPasswordResetEmail("fuzz@example.org"));
      break;
    case 5:
      auth.signOut();
      break;
    case 6:
      armys().document("someone").setMerge({{"ArmyLevel", std::int64_t{3}}});
      break;
    case 7:
      armys().newDocument().setMerge({{"ArmyLevel", std::int64_t{3}}, {"Name", std::string("x")}});
      break;
    case 8:
      finish(armys().whereAtLeast("ArmyLevel", 2, 30));
      break;
    default:
      break;
  }
  // Requests go out in order: once this read has its answer, so has the operation's. It also
  // sends whatever session the answer left behind.
  finish(armys().document("someone").getSnapshot());
  return 0;
}

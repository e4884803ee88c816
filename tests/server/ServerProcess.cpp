#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>

namespace server_test {

namespace {

std::string randomName(const char* prefix) {
  static bool ready = sodium_init() >= 0;
  (void)ready;
  return std::string(prefix) + std::to_string(getpid()) + "_" +
         std::to_string(randombytes_uniform(1000000000));
}

int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

std::string postgresServer() {
  const char* url = std::getenv("IRONFIELD_TEST_POSTGRES");
  return url ? url : "";
}

ScratchDatabase::ScratchDatabase(Backend backend) : backend_(backend) {
  folder_ = std::filesystem::temp_directory_path() / randomName("ironfield-server-test-");
  std::filesystem::create_directories(folder_);
  if (backend_ == Backend::Sqlite) {
    url_ = "sqlite:" + (folder_ / "server.db").string();
    return;
  }
  name_ = randomName("ifs_");
  pqxx::connection admin(postgresServer() + "/postgres");
  pqxx::nontransaction(admin).exec("CREATE DATABASE " + name_);
  url_ = postgresServer() + "/" + name_;
}

ScratchDatabase::~ScratchDatabase() {
  if (backend_ == Backend::Postgres) {
    try {
      pqxx::connection admin(postgresServer() + "/postgres");
      pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

ServerProcess::ServerProcess(const std::string& databaseUrl, const std::filesystem::path& outbox,
                             std::vector<std::string> extraArgs) {
  port_ = freePort();
  bool tls = std::find(extraArgs.begin(), extraArgs.end(), "--tls-cert") != extraArgs.end();
  base_ = (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
  logFile_ = outbox.parent_path() / ("server-" + std::to_string(port_) + ".log");
  std::vector<std::string> args = {IRONFIELD_SERVER_EXE,
                                   "--db",
                                   databaseUrl,
                                   "--listen",
                                   "127.0.0.1:" + std::to_string(port_),
                                   "--outbox",
                                   outbox.string(),
                                   "--threads",
                                   "16"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = fork();
  if (pid_ == 0) {
    int fd = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Up when the health route answers; a server that exits early fails the test with its log.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      ADD_FAILURE() << "ironfield-server exited at start:\n" << log();
      return;
    }
    httplib::Client client(base_);
    client.enable_server_certificate_verification(false);
    client.set_connection_timeout(0, 200000);
    if (auto result = client.Get("/v1/health"); result && result->status == 200) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "ironfield-server did not come up:\n" << log();
}

ServerProcess::~ServerProcess() {
  stop();
}

void ServerProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void ServerProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "ironfield-server did not stop on SIGTERM";
  kill();
}

std::string ServerProcess::log() const {
  std::ifstream in(logFile_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Reply ServerProcess::call(const std::string& method, const std::string& path,
                          const std::optional<nlohmann::json>& body,
                          const std::string& token) const {
  httplib::Client client(base_);
  client.enable_server_certificate_verification(false);  // the tests' own certificate
  client.set_read_timeout(20, 0);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  std::string text = body ? body->dump() : "";
  httplib::Result result{nullptr, httplib::Error::Unknown};
  if (method == "GET") {
    result = client.Get(path.c_str(), headers);
  } else if (method == "POST") {
    result = client.Post(path.c_str(), headers, text, "application/json");
  } else if (method == "PATCH") {
    result = client.Patch(path.c_str(), headers, text, "application/json");
  } else if (method == "DELETE") {
    result = client.Delete(path.c_str(), headers);
  } else if (method == "PUT") {
    result = client.Put(path.c_str(), headers, text, "application/json");
  }
  Reply reply;
  if (!result) {
    ADD_FAILURE() << method << " " << path << ": no answer (" << httplib::to_string(result.error())
                  << ")";
    return reply;
  }
  reply.status = result->status;
  reply.headers = result->headers;
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

std::string ServerProcess::raw(const std::string& bytes, bool endAfterSending) const {
  return exchange(bytes, endAfterSending, false);
}

std::string ServerProcess::rawUntilClosed(const std::string& bytes) const {
  return exchange(bytes, false, true);
}

std::string ServerProcess::exchange(const std::string& bytes, bool endAfterSending,
                                    bool untilClosed) const {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port_));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return {};
  }
  timeval timeout{3, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  if (endAfterSending) shutdown(fd, SHUT_WR);
  // Read one answer: its head, then as many body bytes as its Content-Length says.
  std::string answer;
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
    if (untilClosed) continue;
    auto headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) continue;
    std::size_t length = 0;
    auto field = answer.find("Content-Length: ");
    if (field != std::string::npos && field < headEnd)
      length = std::stoul(answer.substr(field + 16));
    if (answer.size() >= headEnd + 4 + length) break;
  }
  close(fd);
  return answer;
}

Player ServerProcess::anonymous() const {
  Reply reply = call("POST", "/v1/accounts/anonymous", nlohmann::json::object());
  EXPECT_EQ(reply.status, 201);
  if (reply.status != 201) return {};
  return Player{reply.body["userId"], reply.body["token"]};
}

}  // namespace server_test

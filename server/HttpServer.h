#pragma once
// Serves the Api over HTTP/1.1 (cpp-httplib), or HTTPS when a certificate and key are given.

#include <memory>
#include <string>

#include "server/Api.h"

namespace httplib {
class Server;
}

namespace server {

struct HttpSettings {
  std::string host = "127.0.0.1";
  int port = 8787;
  std::string tlsCert;  // PEM files; both empty for plain HTTP
  std::string tlsKey;
  int threads = 64;  // each open keep-alive connection holds one
};

class HttpServer {
 public:
  /// Throws std::runtime_error when the TLS files cannot be loaded.
  HttpServer(Api& api, const HttpSettings& settings);
  ~HttpServer();

  /// Binds and serves until stop(); false when the address cannot be bound.
  bool run();
  /// Makes run() return; safe from another thread.
  void stop();

 private:
  Api& api_;
  HttpSettings settings_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace server

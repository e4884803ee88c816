#include "server/HttpServer.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

namespace server {

namespace {

const char* codeForStatus(int status) {
  switch (status) {
    case 404:
      return "not_found";
    case 405:
      return "method_not_allowed";
    case 413:
      return "payload_too_large";
    case 414:
      return "uri_too_long";
    default:
      return status >= 500 ? "internal" : "bad_request";
  }
}

// What is wrong with a request's Content-Length before its body is read: 400 for a value that is
// not a plain decimal count or differs between two headers, 413 for one over the body limit; 0
// when it is fine or absent. The HTTP layer would otherwise try to skip an oversized body byte by
// byte, and for an absurd length (2^64, "-1") wait for the read timeout before answering.
int contentLengthFault(const httplib::Request& req) {
  auto [first, last] = req.headers.equal_range("Content-Length");
  if (first == last) return 0;
  const std::string& value = first->second;
  for (auto other = std::next(first); other != last; ++other) {
    if (other->second != value) return 400;
  }
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return 400;
  // Leading zeros do not change the count; more digits than the limit has cannot fit under it.
  std::size_t digits = value.find_first_not_of('0');
  if (digits == std::string::npos) return 0;
  if (value.size() - digits > std::to_string(kMaxBodyBytes).size()) return 413;
  return std::stoull(value.substr(digits)) > kMaxBodyBytes ? 413 : 0;
}

}  // namespace

HttpServer::HttpServer(Api& api, const HttpSettings& settings) : api_(api), settings_(settings) {
  if (!settings_.tlsCert.empty() || !settings_.tlsKey.empty()) {
    auto tls =
        std::make_unique<httplib::SSLServer>(settings_.tlsCert.c_str(), settings_.tlsKey.c_str());
    if (!tls->is_valid())
      throw std::runtime_error("cannot load the TLS certificate or key (--tls-cert, --tls-key)");
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  int threads = std::max(1, settings_.threads);
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_->set_payload_max_length(kMaxBodyBytes);
  server_->set_keep_alive_max_count(10000);
  // Small answers on kept-alive connections: without this, Nagle and delayed ACKs add 40 ms.
  server_->set_tcp_nodelay(true);
  server_->set_read_timeout(10, 0);
  server_->set_write_timeout(10, 0);

  server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    int fault = contentLengthFault(req);
    if (fault == 0) return httplib::Server::HandlerResponse::Unhandled;
    res.status = fault;
    auto body = std::make_shared<std::string>(errorBody(
        codeForStatus(fault), fault == 413 ? "the request body is over 64 KiB"
                                           : "the Content-Length header is not a byte count"));
    res.set_header("Connection", "close");
    // The body was not read, so the connection cannot carry another request: the answer is
    // written whole, and the provider's false then makes the HTTP layer close the connection
    // instead of reading the unread body as the next request.
    res.set_content_provider(body->size(), "application/json",
                             [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write(body->data(), body->size());
                               return false;
                             });
    return httplib::Server::HandlerResponse::Handled;
  });

  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    auto started = std::chrono::steady_clock::now();
    ApiRequest request;
    request.method = req.method;
    request.path = req.path;
    for (const auto& [name, value] : req.params)
      request.query.emplace(name, value);
    request.authorization = req.get_header_value("Authorization");
    request.body = req.body;
    request.remoteAddress = req.remote_addr;
    ApiResponse response = api_.handle(request);
    res.status = response.status;
    if (!response.body.empty()) {
      // Moved, not copied: a query's answer runs to tens of KiB.
      res.body = std::move(response.body);
      res.set_header("Content-Type", "application/json");
    }
    if (response.retryAfter > 0) res.set_header("Retry-After", std::to_string(response.retryAfter));
    // Method, path and status only: headers and bodies may carry tokens and passwords.
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
    spdlog::debug("{} {} {} {} {}us", req.remote_addr, req.method, req.path, response.status,
                  micros);
  };
  const std::string any = R"(/.*)";
  server_->Get(any, handler);
  server_->Post(any, handler);
  server_->Patch(any, handler);
  server_->Delete(any, handler);
  server_->Put(any, handler);
  // Errors the HTTP layer answers itself (bad request line, body too large) get the JSON form too.
  // (The length check's answers, which close the connection, carry their own body.)
  server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty() && !res.has_header("Connection"))
      res.set_content(errorBody(codeForStatus(res.status), "the request could not be handled"),
                      "application/json");
  });
  server_->set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        spdlog::error("{} {}: unexpected exception", req.method, req.path);
        res.status = 500;
        res.set_content(errorBody("internal", "the server could not complete the request"),
                        "application/json");
      });
}

HttpServer::~HttpServer() = default;

bool HttpServer::run() {
  if (!server_->bind_to_port(settings_.host, settings_.port)) return false;
  spdlog::info("ironfield-server listening on {}://{}:{}",
               settings_.tlsCert.empty() ? "http" : "https", settings_.host, settings_.port);
  return server_->listen_after_bind();
}

void HttpServer::stop() {
  server_->stop();
}

}  // namespace server

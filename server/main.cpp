// ironfield-server: accounts and army documents for Ironfield's online mode.

#include <curl/curl.h>
#include <signal.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "server/Api.h"
#include "server/Crypto.h"
#include "server/Database.h"
#include "server/HttpServer.h"
#include "server/Mailer.h"

namespace {

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/ironfield-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/ironfield-server";
  return "ironfield-server-data";
}

bool splitListen(const std::string& text, std::string& host, int& port) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  try {
    std::size_t used = 0;
    port = std::stoi(text.substr(colon + 1), &used);
    return used == text.size() - colon - 1 && port > 0 && port < 65536;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ironfield-server: accounts and army documents for Ironfield's online mode"};
  std::string dataDir = defaultDataDir();
  std::string db = "sqlite:" + dataDir + "/ironfield.db";
  std::string listen = "127.0.0.1:8787";
  server::MailSettings mail;
  mail.outboxDir = dataDir + "/outbox";
  server::HttpSettings http;
  server::ApiSettings api;
  int poolSize = 0;
  bool verbose = false;
  app.add_option("--db", db, "sqlite:PATH or postgresql://USER@HOST:PORT/DB")
      ->capture_default_str();
  app.add_option("--listen", listen, "HOST:PORT to serve on")->capture_default_str();
  app.add_option("--outbox", mail.outboxDir, "folder for outgoing mail, one RFC 5322 file each")
      ->capture_default_str();
  app.add_option("--smtp", mail.smtpUrl,
                 "send mail through this SMTP server (smtp://HOST:PORT or smtps://...) instead of "
                 "the outbox");
  app.add_flag("--smtp-plain", mail.smtpPlain,
               "send mail even when the smtp:// server offers no STARTTLS (a relay on this "
               "machine or a trusted network); otherwise TLS is required");
  app.add_option("--mail-from", mail.from, "From: of outgoing mail")->capture_default_str();
  app.add_option("--tls-cert", http.tlsCert, "PEM certificate: serve HTTPS")
      ->check(CLI::ExistingFile);
  app.add_option("--tls-key", http.tlsKey, "PEM private key of --tls-cert")
      ->check(CLI::ExistingFile);
  app.add_option("--threads", http.threads, "request threads (one per open connection)")
      ->capture_default_str()
      ->check(CLI::Range(1, 1024));
  app.add_option("--db-pool", poolSize,
                 "open database connections (default: --threads for SQLite, 16 for PostgreSQL)")
      ->check(CLI::Range(1, 1024));
  app.add_option("--session-days", api.sessionSeconds, "session lifetime")
      ->transform([](std::string days) { return std::to_string(std::stoll(days) * 86400); })
      ->check(CLI::PositiveNumber);
  app.add_option("--rate-ip", api.ipLimit,
                 "sign-up, sign-in and reset requests allowed per address per window")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--rate-account", api.accountLimit,
                 "sign-in and reset requests allowed per e-mail address per window")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--rate-window", api.limitWindowSeconds, "rate limit window in seconds")
      ->capture_default_str()
      ->check(CLI::Range(1, 86400));
  app.add_flag("--verbose", verbose, "log every request (method, path, status, time)");
  CLI11_PARSE(app, argc, argv);
  if (verbose) spdlog::set_level(spdlog::level::debug);
  if (http.tlsCert.empty() != http.tlsKey.empty()) {
    spdlog::error("--tls-cert and --tls-key go together");
    return 2;
  }
  if (!splitListen(listen, http.host, http.port)) {
    spdlog::error("--listen must be HOST:PORT, for example 127.0.0.1:8787");
    return 2;
  }

  // SIGINT and SIGTERM are taken by one thread below, so they must be blocked before any other
  // thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    server::initCrypto();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto url = server::DatabaseUrl::parse(db);
    if (poolSize == 0) poolSize = url.dialect == server::SqlDialect::Sqlite ? http.threads : 16;
    server::Database database(url, poolSize);
    spdlog::info("database ready ({}, schema version {})",
                 url.dialect == server::SqlDialect::Sqlite ? "SQLite " + url.target : "PostgreSQL",
                 server::Database::schemaVersion());
    server::Mailer mailer(mail);
    server::Api routes(database, mailer, api);
    server::HttpServer httpServer(routes, http);
    std::thread stopper([&] {
      int received = 0;
      sigwait(&stopSignals, &received);
      spdlog::info("stopping on signal {}", received);
      httpServer.stop();
    });
    bool served = httpServer.run();
    if (!served) {
      spdlog::error("cannot listen on {}", listen);
      pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    curl_global_cleanup();
    return served ? 0 : 1;
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 1;
  }
}

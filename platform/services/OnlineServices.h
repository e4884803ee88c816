#pragma once
// Which sign-in service and document store the game talks to: the embedded ones (a SQLite file
// in the data folder; the default, so online play works offline) or the online server at a URL.
// The pair is made at first use from the current configuration and replaced by configure().

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/AuthService.h"
#include "platform/services/DocumentStore.h"

namespace platform {

/// Where the online services live.
struct OnlineConfig {
  /// The data folder: the embedded database and the kept session live here; empty keeps
  /// nothing (an in-memory embedded store, no session between runs).
  std::filesystem::path dataDir;
  /// The server's base URL ("http://127.0.0.1:8080", "https://…"); empty for the embedded
  /// services.
  std::string serverUrl;
  /// Seconds a request to the server may take before it fails.
  float requestTimeoutSeconds = 8.0f;
};

/// The process-wide online services.
class OnlineServices {
 public:
  OnlineServices() = delete;

  /// Makes the services of `config` the process-wide ones (the previous ones are dropped).
  static void configure(const OnlineConfig& config);
  /// The configuration used at first use when configure() was not called: the data folder of
  /// the prefs store (nothing kept while the prefs live in memory), embedded services.
  static OnlineConfig defaultConfig();
  /// The configuration in use.
  static const OnlineConfig& config();

  static AuthService& auth();
  static DocumentStore& documents();
  /// The sign-in service as a shared handle (kept by screens that listen to it).
  static std::shared_ptr<AuthService> authHandle();

  /// Installs a pair made elsewhere (tests).
  static void install(std::shared_ptr<AuthService> auth, std::shared_ptr<DocumentStore> documents);
  /// Drops the services; the next use makes them again from defaultConfig() (tests, shutdown).
  static void reset();

  /// Prefs key of the stored server URL (a string; absent or empty: the embedded services).
  static constexpr const char* kServerSettingKey = "onlineServer";
  /// Services of the data folder and, when `serverUrl` is empty, of the server URL stored under
  /// kServerSettingKey (the command line's --server wins over the stored one).
  static void configureForGame(const std::string& serverUrl);

  /// File names inside the data folder.
  static constexpr const char* kEmbeddedFile = "online.sqlite";
  static constexpr const char* kSessionFile = "session.json";
};

}  // namespace platform

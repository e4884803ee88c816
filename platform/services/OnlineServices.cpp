#include "platform/services/OnlineServices.h"

#include <spdlog/spdlog.h>

#include "platform/services/EmbeddedOnline.h"
#include "platform/services/RemoteOnline.h"
#include "platform/store/PrefsStore.h"

namespace platform {

namespace {

struct Services {
  OnlineConfig config;
  std::shared_ptr<AuthService> auth;
  std::shared_ptr<DocumentStore> documents;
};

Services& services() {
  static Services current;
  return current;
}

void ensure() {
  if (!services().auth) OnlineServices::configure(OnlineServices::defaultConfig());
}

}  // namespace

OnlineConfig OnlineServices::defaultConfig() {
  OnlineConfig config;
  const std::filesystem::path prefs = PrefsStore::instancePath();
  if (!prefs.empty() && prefs != PrefsStore::kInMemory) config.dataDir = prefs.parent_path();
  return config;
}

void OnlineServices::configure(const OnlineConfig& config) {
  reset();
  Services& s = services();
  s.config = config;
  const SessionFile session(config.dataDir.empty() ? std::filesystem::path()
                                                   : config.dataDir / kSessionFile);
  if (!config.serverUrl.empty()) {
    RemoteServices remote =
        makeRemoteServices(config.serverUrl, session, config.requestTimeoutSeconds);
    if (remote.auth) {
      spdlog::info("Online play through the server at {}", config.serverUrl);
      s.auth = std::move(remote.auth);
      s.documents = std::move(remote.documents);
      return;
    }
    spdlog::error(
        "The server URL \"{}\" is not usable (http:// or https:// expected); online "
        "play stays on this machine",
        config.serverUrl);
    s.config.serverUrl.clear();
  }
  auto database = openEmbeddedDatabase(config.dataDir.empty() ? std::filesystem::path(":memory:")
                                                              : config.dataDir / kEmbeddedFile);
  auto auth = std::make_shared<EmbeddedAuthService>(database, session);
  s.documents = std::make_shared<EmbeddedDocumentStore>(database, *auth);
  s.auth = std::move(auth);
}

void OnlineServices::configureForGame(const std::string& serverUrl) {
  OnlineConfig config = defaultConfig();
  config.serverUrl =
      serverUrl.empty() ? PrefsStore::instance().getString(kServerSettingKey) : serverUrl;
  configure(config);
}

const OnlineConfig& OnlineServices::config() {
  ensure();
  return services().config;
}

AuthService& OnlineServices::auth() {
  ensure();
  return *services().auth;
}

std::shared_ptr<AuthService> OnlineServices::authHandle() {
  ensure();
  return services().auth;
}

DocumentStore& OnlineServices::documents() {
  ensure();
  return *services().documents;
}

void OnlineServices::install(std::shared_ptr<AuthService> auth,
                             std::shared_ptr<DocumentStore> documents) {
  reset();
  services().auth = std::move(auth);
  services().documents = std::move(documents);
}

void OnlineServices::reset() {
  Services& s = services();
  // The store may refer to the sign-in service: it goes first.
  s.documents.reset();
  s.auth.reset();
  s.config = {};
}

}  // namespace platform

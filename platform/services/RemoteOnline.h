#pragma once
// The online services through the ironfield-server HTTP API.

#include <memory>
#include <string>

#include "platform/services/AuthService.h"
#include "platform/services/DocumentStore.h"
#include "platform/services/SessionFile.h"

namespace platform {

/// A sign-in service and document store sharing one connection and session.
struct RemoteServices {
  std::shared_ptr<AuthService> auth;
  std::shared_ptr<DocumentStore> documents;
};

/// The services of the server at `baseUrl` (http:// or https://); both empty when the URL is
/// not usable.
RemoteServices makeRemoteServices(const std::string& baseUrl, SessionFile session,
                                  float timeoutSeconds);

}  // namespace platform

#pragma once
// The server's HTTP routes as a plain function from a request to a response, without sockets: the
// HTTP layer and the fuzz target both call Api::handle.

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/AccountStore.h"
#include "server/ArmyStore.h"
#include "server/Database.h"
#include "server/Mailer.h"
#include "server/RateLimiter.h"

namespace server {

/// Largest request body accepted, in bytes.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query string
  std::multimap<std::string, std::string> query;
  std::string authorization;  // the Authorization header, empty when absent
  std::string body;
  std::string remoteAddress;
};

struct ApiResponse {
  int status = 200;
  std::string body;    // JSON text; empty for 204
  int retryAfter = 0;  // seconds, sent as Retry-After when > 0
};

struct ApiSettings {
  std::int64_t sessionSeconds = 30 * 24 * 3600;
  std::int64_t resetSeconds = 3600;
  int ipLimit = 30;       // sign-up, sign-in and reset requests per address per window
  int accountLimit = 10;  // sign-in and reset requests per e-mail address per window
  int limitWindowSeconds = 60;
};

/// The body of an error response: {"error": {"code": ..., "message": ...}}.
std::string errorBody(const std::string& code, const std::string& message);
/// Lower-cases and trims an e-mail address; empty when it is not a plausible address.
std::string normaliseEmail(const std::string& email);

class Api {
 public:
  Api(Database& database, Mailer& mailer, ApiSettings settings);

  /// Answers one request. Never throws; a database failure answers 500 "internal".
  ApiResponse handle(const ApiRequest& request);

 private:
  ApiResponse route(const ApiRequest& request);
  std::optional<std::string> caller(const ApiRequest& request);
  nlohmann::json sessionJson(const Account& account);

  ApiResponse anonymousSignUp(const ApiRequest& request);
  ApiResponse registerAccount(const ApiRequest& request);
  ApiResponse signIn(const ApiRequest& request);
  ApiResponse signOut(const ApiRequest& request);
  ApiResponse me(const ApiRequest& request);
  ApiResponse setMe(const ApiRequest& request);
  ApiResponse requestReset(const ApiRequest& request);
  ApiResponse confirmReset(const ApiRequest& request);
  ApiResponse readArmy(const ApiRequest& request, const std::string& id);
  ApiResponse writeArmy(const ApiRequest& request, const std::string& id);
  ApiResponse createArmy(const ApiRequest& request);
  ApiResponse queryArmys(const ApiRequest& request);
  std::optional<ApiResponse> limited(const std::string& what, const ApiRequest& request,
                                     const std::string& email);

  AccountStore accounts_;
  ArmyStore armys_;
  Mailer& mailer_;
  ApiSettings settings_;
  RateLimiter ipLimiter_;
  RateLimiter accountLimiter_;
  std::string dummyHash_;  // verified against when an e-mail is unknown, so timing tells nothing
};

}  // namespace server

#pragma once
// Errors of the online services as both implementations report them: a machine code and the
// text shown to the player (the server's own text, or the embedded service's same wording).

#include <string>

namespace platform {

/// A refused or failed request.
struct ServiceError {
  std::string code;     ///< "invalid_email", "forbidden", "unavailable", ...
  std::string message;  ///< human text, shown after "... encountered an error: "
};

/// The refusals both implementations share, with their texts.
namespace ServiceErrors {
ServiceError invalidEmail();
ServiceError weakPassword();
ServiceError emailInUse();
ServiceError wrongCredentials();
ServiceError unauthenticated();
ServiceError forbidden();
ServiceError invalidField(const std::string& why);
ServiceError badRequest(const std::string& why);
/// Transport failures of the remote service.
ServiceError unreachable();
ServiceError timedOut();
ServiceError unreadableAnswer();

/// True when a failure with `code` may pass if the same request is sent again later: the server
/// could not be reached, did not answer, answered garbage, had trouble of its own or asked to
/// slow down, the caller was not signed in (yet), or the failure came without a code. Any other
/// code is the store refusing the request itself, which sending it again does not change.
bool isTransient(const std::string& code);
}  // namespace ServiceErrors

/// Shortest password an account accepts.
inline constexpr size_t kMinPasswordLength = 8;

/// The e-mail in its stored form: surrounding blanks removed, lower case.
std::string normalisedEmail(const std::string& email);
/// True for a plausible address: one "@" with text before it and a dotted domain after it, no
/// blanks, at most 254 characters.
bool plausibleEmail(const std::string& normalised);

}  // namespace platform

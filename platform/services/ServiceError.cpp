#include "platform/services/ServiceError.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace ServiceErrors {
ServiceError invalidEmail() {
  return {"invalid_email", "The email address is badly formatted."};
}
ServiceError weakPassword() {
  return {"weak_password", "The password must be at least 8 characters long."};
}
ServiceError emailInUse() {
  return {"email_in_use", "The email address is already in use by another account."};
}
ServiceError wrongCredentials() {
  return {"wrong_credentials", "The email or the password is wrong."};
}
ServiceError unauthenticated() {
  return {"unauthenticated", "Not signed in, or the session has expired. Sign in again."};
}
ServiceError forbidden() {
  return {"forbidden", "This document belongs to another player."};
}
ServiceError invalidField(const std::string& why) {
  return {"invalid_field", why};
}
ServiceError badRequest(const std::string& why) {
  return {"bad_request", why};
}
ServiceError unreachable() {
  return {"unavailable", "The server could not be reached. Check the connection and try again."};
}
ServiceError timedOut() {
  return {"timeout", "The server did not answer in time. Try again later."};
}
ServiceError unreadableAnswer() {
  return {"bad_answer", "The server sent an answer the game cannot read."};
}

bool isTransient(const std::string& code) {
  return code.empty() || code == unreachable().code || code == timedOut().code ||
         code == unreadableAnswer().code || code == unauthenticated().code || code == "internal" ||
         code == "rate_limited";
}
}  // namespace ServiceErrors

std::string normalisedEmail(const std::string& email) {
  const size_t begin = email.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const size_t end = email.find_last_not_of(" \t\r\n") + 1;
  std::string out = email.substr(begin, end - begin);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool plausibleEmail(const std::string& email) {
  if (email.empty() || email.size() > 254) return false;
  if (std::any_of(email.begin(), email.end(),
                  [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); }))
    return false;
  const size_t at = email.find('@');
  if (at == 0 || at == std::string::npos || email.find('@', at + 1) != std::string::npos)
    return false;
  const std::string domain = email.substr(at + 1);
  const size_t dot = domain.find('.');
  return dot != std::string::npos && dot > 0 && domain.back() != '.';
}

}  // namespace platform

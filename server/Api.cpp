#include "server/Api.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <charconv>
#include <ctime>

#include "server/Crypto.h"

namespace server {

namespace {

using nlohmann::json;

constexpr std::size_t kMinPasswordChars = 8;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxDocumentIdChars = 128;
constexpr int kMaxQueryLimit = 100;
constexpr int kDefaultQueryLimit = 30;
constexpr int kMaxJsonDepth = 32;

std::int64_t now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string dumpJson(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiResponse reply(int status, const json& body) {
  return ApiResponse{status, dumpJson(body), 0};
}

ApiResponse fault(int status, const std::string& code, const std::string& message) {
  return ApiResponse{status, errorBody(code, message), 0};
}

ApiResponse badRequest(const std::string& message) {
  return fault(400, "bad_request", message);
}

ApiResponse unauthenticated() {
  return fault(401, "unauthenticated", "sign in first: no valid session token was sent");
}

// Nesting deeper than any valid body is refused before parsing, so no input can recurse deeply.
bool nestingWithin(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// Parses a JSON object body into `out`; the error response otherwise.
std::optional<ApiResponse> parseObject(const std::string& body, json& out) {
  if (!nestingWithin(body, kMaxJsonDepth)) return badRequest("the body is nested too deeply");
  out = json::parse(body, nullptr, false);
  if (out.is_discarded()) return badRequest("the body is not valid JSON");
  if (!out.is_object()) return badRequest("the body must be a JSON object");
  return std::nullopt;
}

// Parses a JSON object body and reads each named string member into its target; the error
// response when the body is not such an object.
std::optional<ApiResponse> parseStrings(
    const std::string& body, std::initializer_list<std::pair<const char*, std::string*>> members) {
  json object;
  if (auto bad = parseObject(body, object)) return bad;
  for (const auto& [name, out] : members) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string())
      return badRequest(std::string("the member \"") + name + "\" must be a string");
    *out = found->get<std::string>();
  }
  return std::nullopt;
}

// Parses a body that must be an object of army fields with values of their types.
std::optional<ApiResponse> parseFields(const std::string& body, json& fields) {
  if (auto bad = parseObject(body, fields)) return bad;
  if (std::string problem = checkArmyFields(fields); !problem.empty())
    return fault(400, "invalid_field", problem);
  return std::nullopt;
}

std::optional<ApiResponse> checkDisplayName(const std::string& name) {
  if (utf8Length(name) > kMaxDisplayNameChars)
    return badRequest(std::string("the display name is longer than ") +
                      std::to_string(kMaxDisplayNameChars) + " characters");
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return badRequest("the display name holds a control character");
  }
  return std::nullopt;
}

std::optional<ApiResponse> checkPassword(const std::string& password) {
  if (utf8Length(password) < kMinPasswordChars)
    return fault(400, "weak_password", "the password needs at least 8 characters");
  if (password.size() > kMaxPasswordBytes)
    return badRequest("the password is longer than 1024 bytes");
  return std::nullopt;
}

bool validDocumentId(const std::string& id) {
  if (id.empty() || id.size() > kMaxDocumentIdChars) return false;
  for (unsigned char c : id) {
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

std::optional<std::int64_t> parseInt(const std::string& text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

const std::string* queryParam(const ApiRequest& request, const std::string& name) {
  auto found = request.query.find(name);
  return found == request.query.end() ? nullptr : &found->second;
}

json accountJson(const Account& account) {
  return {{"userId", account.id},
          {"displayName", account.displayName},
          {"email", account.email},
          {"anonymous", account.anonymous()}};
}

}  // namespace

std::string errorBody(const std::string& code, const std::string& message) {
  return dumpJson({{"error", {{"code", code}, {"message", message}}}});
}

std::string normaliseEmail(const std::string& email) {
  std::size_t first = 0, last = email.size();
  while (first < last && std::isspace(static_cast<unsigned char>(email[first])))
    ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(email[last - 1])))
    --last;
  std::string address = email.substr(first, last - first);
  if (address.size() > 254) return {};
  for (char& c : address) {
    auto u = static_cast<unsigned char>(c);
    // No spaces, controls, angle brackets or quotes: the address goes into mail headers.
    if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == '"' || c == ',' || c == '\\')
      return {};
    c = static_cast<char>(std::tolower(u));
  }
  auto at = address.find('@');
  if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos)
    return {};
  std::string domain = address.substr(at + 1);
  auto dot = domain.find('.');
  if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.') return {};
  return address;
}

Api::Api(Database& database, Mailer& mailer, ApiSettings settings)
    : accounts_(database),
      armys_(database),
      mailer_(mailer),
      settings_(settings),
      ipLimiter_(settings.ipLimit, settings.limitWindowSeconds),
      accountLimiter_(settings.accountLimit, settings.limitWindowSeconds),
      dummyHash_(hashPassword(randomToken())) {}

ApiResponse Api::handle(const ApiRequest& request) {
  if (request.body.size() > kMaxBodyBytes)
    return fault(413, "payload_too_large", "the body is larger than 64 KiB");
  try {
    return route(request);
  } catch (const std::exception& e) {
    spdlog::error("{} {} failed: {}", request.method, request.path, e.what());
    return fault(500, "internal", "the server could not complete the request; try again later");
  }
}

ApiResponse Api::route(const ApiRequest& request) {
  const std::string& path = request.path;
  const std::string& method = request.method;
  auto notAllowed = [] {
    return fault(405, "method_not_allowed", "this route does not take that method");
  };
  if (path == "/v1/health") return method == "GET" ? reply(200, {{"status", "ok"}}) : notAllowed();
  if (path == "/v1/accounts/anonymous")
    return method == "POST" ? anonymousSignUp(request) : notAllowed();
  if (path == "/v1/accounts") return method == "POST" ? registerAccount(request) : notAllowed();
  if (path == "/v1/sessions") return method == "POST" ? signIn(request) : notAllowed();
  if (path == "/v1/sessions/current") return method == "DELETE" ? signOut(request) : notAllowed();
  if (path == "/v1/accounts/me") {
    if (method == "GET") return me(request);
    if (method == "PATCH") return setMe(request);
    return notAllowed();
  }
  if (path == "/v1/password-resets") return method == "POST" ? requestReset(request) : notAllowed();
  if (path == "/v1/password-resets/confirm")
    return method == "POST" ? confirmReset(request) : notAllowed();
  if (path == "/v1/armys") {
    if (method == "GET") return queryArmys(request);
    if (method == "POST") return createArmy(request);
    return notAllowed();
  }
  static const std::string kArmyPrefix = "/v1/armys/";
  if (path.rfind(kArmyPrefix, 0) == 0) {
    std::string id = path.substr(kArmyPrefix.size());
    if (method != "GET" && method != "PATCH") return notAllowed();
    if (!validDocumentId(id))
      return badRequest("a document id is 1 to 128 characters of A-Z, a-z, 0-9, _ and -");
    return method == "GET" ? readArmy(request, id) : writeArmy(request, id);
  }
  return fault(404, "not_found", "no such route");
}

static std::optional<std::string> bearerToken(const std::string& header) {
  if (header.size() < 8 || header.size() > 256) return std::nullopt;
  std::string scheme = header.substr(0, 7);
  for (char& c : scheme)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "bearer ") return std::nullopt;
  std::string token = header.substr(7);
  while (!token.empty() && token.front() == ' ')
    token.erase(token.begin());
  if (token.empty()) return std::nullopt;
  return token;
}

std::optional<std::string> Api::caller(const ApiRequest& request) {
  auto token = bearerToken(request.authorization);
  if (!token) return std::nullopt;
  return accounts_.sessionUser(*token, now());
}

json Api::sessionJson(const Account& account) {
  SessionGrant grant = accounts_.openSession(account.id, now() + settings_.sessionSeconds);
  return {{"userId", account.id},
          {"token", grant.token},
          {"expiresAt", grant.expiresAt},
          {"account", accountJson(account)}};
}

std::optional<ApiResponse> Api::limited(const std::string& what, const ApiRequest& request,
                                        const std::string& email) {
  int wait = ipLimiter_.hit(what + "|" + request.remoteAddress, now());
  if (wait == 0 && !email.empty()) wait = accountLimiter_.hit(what + "|" + email, now());
  if (wait == 0) return std::nullopt;
  ApiResponse response = fault(429, "rate_limited", "too many requests; try again later");
  response.retryAfter = wait;
  return response;
}

ApiResponse Api::anonymousSignUp(const ApiRequest& request) {
  if (auto refused = limited("signup", request, "")) return *refused;
  return reply(201, sessionJson(accounts_.createAnonymous()));
}

ApiResponse Api::registerAccount(const ApiRequest& request) {
  std::string email, password, displayName;
  if (auto bad =
          parseStrings(request.body,
                       {{"email", &email}, {"password", &password}, {"displayName", &displayName}}))
    return *bad;
  if (auto refused = limited("signup", request, "")) return *refused;
  std::string normalised = normaliseEmail(email);
  if (normalised.empty()) return fault(400, "invalid_email", "that is not an e-mail address");
  if (auto bad = checkPassword(password)) return *bad;
  if (auto bad = checkDisplayName(displayName)) return *bad;
  if (accounts_.findByEmail(normalised))
    return fault(409, "email_in_use", "an account with that e-mail address exists");
  auto account = accounts_.createWithEmail(normalised, hashPassword(password), displayName);
  if (!account) return fault(409, "email_in_use", "an account with that e-mail address exists");
  return reply(201, sessionJson(*account));
}

ApiResponse Api::signIn(const ApiRequest& request) {
  std::string email, password;
  if (auto bad = parseStrings(request.body, {{"email", &email}, {"password", &password}}))
    return *bad;
  std::string normalised = normaliseEmail(email);
  if (auto refused = limited("signin", request, normalised)) return *refused;
  auto wrong = [] {
    return fault(401, "wrong_credentials", "the e-mail address or the password is wrong");
  };
  if (password.size() > kMaxPasswordBytes) return wrong();
  auto account = normalised.empty() ? std::nullopt : accounts_.findByEmail(normalised);
  if (!account || account->passwordHash.empty()) {
    verifyPassword(password, dummyHash_);
    return wrong();
  }
  if (!verifyPassword(password, account->passwordHash)) return wrong();
  return reply(200, sessionJson(*account));
}

ApiResponse Api::signOut(const ApiRequest& request) {
  if (!caller(request)) return unauthenticated();
  accounts_.closeSession(*bearerToken(request.authorization));
  return ApiResponse{204, "", 0};
}

ApiResponse Api::me(const ApiRequest& request) {
  auto user = caller(request);
  if (!user) return unauthenticated();
  auto account = accounts_.findById(*user);
  if (!account) return unauthenticated();
  return reply(200, accountJson(*account));
}

ApiResponse Api::setMe(const ApiRequest& request) {
  auto user = caller(request);
  if (!user) return unauthenticated();
  std::string displayName;
  if (auto bad = parseStrings(request.body, {{"displayName", &displayName}})) return *bad;
  if (auto bad = checkDisplayName(displayName)) return *bad;
  accounts_.setDisplayName(*user, displayName);
  auto account = accounts_.findById(*user);
  if (!account) return unauthenticated();
  return reply(200, accountJson(*account));
}

ApiResponse Api::requestReset(const ApiRequest& request) {
  std::string email;
  if (auto bad = parseStrings(request.body, {{"email", &email}})) return *bad;
  std::string normalised = normaliseEmail(email);
  if (auto refused = limited("reset", request, normalised)) return *refused;
  // The answer is the same whether or not the address has an account.
  if (auto account = normalised.empty() ? std::nullopt : accounts_.findByEmail(normalised)) {
    std::string token = accounts_.openReset(account->id, now() + settings_.resetSeconds);
    mailer_.send(account->email, "Reset your Ironfield password",
                 "Someone asked to reset the password of the Ironfield account of this address.\n"
                 "\n"
                 "Your reset code: " +
                     token +
                     "\n"
                     "\n"
                     "Enter it in the game with your new password. It works once and expires in "
                     "one hour.\n"
                     "If you did not ask for this, ignore this mail: your password stays as it "
                     "is.\n");
  }
  return reply(202, json::object());
}

ApiResponse Api::confirmReset(const ApiRequest& request) {
  std::string token, password;
  if (auto bad = parseStrings(request.body, {{"token", &token}, {"password", &password}}))
    return *bad;
  if (auto refused = limited("confirm", request, "")) return *refused;
  // A weak password is refused before the token is used up, so the player can try again.
  if (auto bad = checkPassword(password)) return *bad;
  auto user =
      token.empty() || token.size() > 256 ? std::nullopt : accounts_.consumeReset(token, now());
  if (!user) return fault(400, "invalid_token", "the reset code is unknown, used or expired");
  accounts_.setPassword(*user, hashPassword(password));
  return ApiResponse{204, "", 0};
}

ApiResponse Api::readArmy(const ApiRequest& request, const std::string& id) {
  if (!caller(request)) return unauthenticated();
  auto document = armys_.read(id);
  if (!document) return fault(404, "not_found", "no document with that id");
  return ApiResponse{200, std::move(document->json), 0};
}

ApiResponse Api::writeArmy(const ApiRequest& request, const std::string& id) {
  auto user = caller(request);
  if (!user) return unauthenticated();
  json fields;
  if (auto bad = parseFields(request.body, fields)) return *bad;
  auto written = armys_.mergeWrite(*user, id, fields);
  if (!written)
    return fault(403, "forbidden",
                 "only the owner writes this document; others may only raise \"DefeseWin\" or "
                 "\"DefeseLost\" by one");
  return ApiResponse{200, std::move(written->json), 0};
}

ApiResponse Api::createArmy(const ApiRequest& request) {
  auto user = caller(request);
  if (!user) return unauthenticated();
  json fields;
  if (auto bad = parseFields(request.body, fields)) return *bad;
  return ApiResponse{201, armys_.create(*user, fields).json, 0};
}

ApiResponse Api::queryArmys(const ApiRequest& request) {
  if (!caller(request)) return unauthenticated();
  const std::string* name = queryParam(request, "field");
  const std::string* min = queryParam(request, "min");
  const std::string* limitText = queryParam(request, "limit");
  if (!name) return badRequest("the query needs field=NAME");
  const ArmyField* field = findArmyField(*name);
  if (!field || field->type != FieldType::Int)
    return fault(400, "invalid_field", "\"" + *name + "\" is not an int field of army documents");
  auto bound = min ? parseInt(*min) : std::nullopt;
  if (!bound || *bound < INT32_MIN || *bound > INT32_MAX)
    return badRequest("the query needs min=N, a 32-bit integer");
  std::int64_t limit = kDefaultQueryLimit;
  if (limitText) {
    auto parsed = parseInt(*limitText);
    if (!parsed || *parsed < 1 || *parsed > kMaxQueryLimit)
      return badRequest("limit must be an integer from 1 to 100");
    limit = *parsed;
  }
  std::string body = "{\"documents\":[";
  bool first = true;
  for (const auto& document : armys_.queryAtLeast(*field, *bound, static_cast<int>(limit))) {
    if (!first) body += ',';
    first = false;
    body += document.json;
  }
  body += "]}";
  return ApiResponse{200, std::move(body), 0};
}

}  // namespace server

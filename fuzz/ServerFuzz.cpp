// The online backend's request handling: any method, route, token and body reaches Api::handle,
// which must answer with a status of 200 … 599 and an empty or JSON body, never crash and never
// throw. Requests go to a server store on SQLite; a signed-in player's token is known, so the
// routes behind sign-in are reached too.

#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "server/Api.h"
#include "server/Database.h"
#include "server/Mailer.h"

namespace {

server::Database* database = nullptr;
server::Mailer* mailer = nullptr;
server::Api* api = nullptr;
std::string token;
std::string userId;

const std::vector<std::string> kMethods = {"GET", "POST", "PUT", "PATCH", "DELETE"};
const std::vector<std::string> kPaths = {
    "/v1/health",          "/v1/accounts/anonymous",      "/v1/accounts",
    "/v1/sessions",        "/v1/sessions/current",        "/v1/accounts/me",
    "/v1/password-resets", "/v1/password-resets/confirm", "/v1/armys",
    "/v1/armys/"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  const std::filesystem::path file = fuzz::scratchFile("server.sqlite", "");
  std::filesystem::remove(file);
  database = new server::Database(server::DatabaseUrl::parse("sqlite:" + file.string()), 1);
  server::MailSettings mail;
  mail.outboxDir = (file.parent_path() / "outbox").string();
  mail.from = "fuzz@localhost";
  mailer = new server::Mailer(mail);
  server::ApiSettings settings;
  settings.ipLimit = settings.accountLimit = 1 << 30;  // the limiter would refuse nearly all
  api = new server::Api(*database, *mailer, settings);
  server::ApiRequest signUp;
  signUp.method = "POST";
  signUp.path = "/v1/accounts/anonymous";
  signUp.remoteAddress = "127.0.0.1";
  const nlohmann::json session = nlohmann::json::parse(api->handle(signUp).body);
  token = session.at("token").get<std::string>();
  userId = session.at("userId").get<std::string>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  server::ApiRequest request;
  request.remoteAddress = "127.0.0.1";
  request.method = input.ConsumeBool()
                       ? kMethods[input.ConsumeIntegralInRange<std::size_t>(0, kMethods.size() - 1)]
                       : input.ConsumeRandomLengthString(8);
  request.path = kPaths[input.ConsumeIntegralInRange<std::size_t>(0, kPaths.size() - 1)];
  if (request.path == "/v1/armys/") request.path += input.ConsumeBool() ? userId : "";
  if (input.ConsumeBool()) request.path += input.ConsumeRandomLengthString(32);
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      request.authorization = "Bearer " + token;
      break;
    case 1:
      request.authorization = input.ConsumeRandomLengthString(64);
      break;
    default:
      break;
  }
  for (int i = input.ConsumeIntegralInRange<int>(0, 3); i > 0; --i)
    request.query.emplace(input.ConsumeRandomLengthString(12), input.ConsumeRandomLengthString(24));
  request.body = input.ConsumeRemainingBytesAsString();
  const server::ApiResponse response = api->handle(request);
  if (response.status < 200 || response.status > 599) std::abort();
  if (!response.body.empty() && !nlohmann::json::accept(response.body)) std::abort();
  return 0;
}

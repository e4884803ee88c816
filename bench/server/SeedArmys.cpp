// Fills a server database with army documents for a load run and prints "ACCOUNT TOKEN" of a
// signed-in account that owns them all.
//   bench_server_seed --db sqlite:PATH --count 100000

#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>

#include "server/AccountStore.h"
#include "server/ArmyStore.h"
#include "server/Crypto.h"

int main(int argc, char** argv) {
  CLI::App app{"fills an ironfield-server database with army documents"};
  std::string db;
  int count = 100000;
  app.add_option("--db", db, "sqlite:PATH or postgresql://...")->required();
  app.add_option("--count", count, "documents to write")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  server::initCrypto();
  server::Database database(server::DatabaseUrl::parse(db), 2);
  server::AccountStore accounts(database);
  server::ArmyStore armys(database);
  server::Account owner = accounts.createAnonymous();
  auto session = accounts.openSession(owner.id, std::time(nullptr) + 86400);

  // Documents "bench0000001"...: levels spread over 1..300, a full army array each.
  constexpr int kBatch = 2000;
  std::vector<std::pair<std::string, nlohmann::json>> batch;
  for (int n = 1; n <= count; ++n) {
    char id[32];
    std::snprintf(id, sizeof id, "bench%07d", n);
    std::vector<int> army(144, -1);
    for (int cell = 0; cell < 144; cell += 7)
      army[static_cast<std::size_t>(cell)] = (n + cell) % 9;
    batch.emplace_back(id, nlohmann::json{{"ArmyName", "Army " + std::to_string(n)},
                                          {"ArmyLevel", 1 + (n * 7919) % 300},
                                          {"DefeseWin", 0},
                                          {"DefeseLost", 0},
                                          {"ArmyAtkCell", 100 + n % 500},
                                          {"ArmyDefCell", 400 + n % 900},
                                          {"uid", id},
                                          {"TroopsLevels", std::vector<int>(9, 1 + n % 5)},
                                          {"ArmyArray", army},
                                          {"userLevels", 1 + n % 20},
                                          {"userGems", n % 1000},
                                          {"atkPotions", n % 4},
                                          {"defPotions", n % 3}});
    if (batch.size() == kBatch || n == count) {
      armys.load(owner.id, batch);
      batch.clear();
    }
  }
  std::cout << owner.id << " " << session.token << "\n";
  return 0;
}

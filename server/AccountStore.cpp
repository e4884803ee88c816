#include "server/AccountStore.h"

#include <ctime>

#include "server/Crypto.h"

namespace server {

namespace {

constexpr const char* kAccountColumns = "id, email, display_name, password_hash";

Account accountFromRow(const SqlRow& row) {
  return Account{row[0].value_or(""), row[1].value_or(""), row[2].value_or(""),
                 row[3].value_or("")};
}

std::int64_t nowSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

Account AccountStore::createAnonymous() {
  Account account{randomId(), "", "", ""};
  database_.write([&](SqlConnection& connection) {
    connection.query("INSERT INTO accounts (id, display_name, created_at) VALUES ($1, '', $2)",
                     {account.id, nowSeconds()});
  });
  return account;
}

std::optional<Account> AccountStore::createWithEmail(const std::string& email,
                                                     const std::string& passwordHash,
                                                     const std::string& displayName) {
  Account account{randomId(), email, displayName, passwordHash};
  try {
    database_.write([&](SqlConnection& connection) {
      connection.query(
          "INSERT INTO accounts (id, email, password_hash, display_name, created_at) VALUES ($1, "
          "$2, $3, $4, $5)",
          {account.id, email, passwordHash, displayName, nowSeconds()});
    });
  } catch (const SqlError& e) {
    if (e.uniqueViolation) return std::nullopt;
    throw;
  }
  return account;
}

std::optional<Account> AccountStore::findOne(const char* sql, const std::string& key) {
  std::optional<Account> account;
  database_.read([&](SqlConnection& connection) {
    auto rows = connection.query(sql, {key});
    if (!rows.empty()) account = accountFromRow(rows[0]);
  });
  return account;
}

std::optional<Account> AccountStore::findByEmail(const std::string& email) {
  static const std::string sql =
      std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE email = $1";
  return findOne(sql.c_str(), email);
}

std::optional<Account> AccountStore::findById(const std::string& id) {
  static const std::string sql =
      std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = $1";
  return findOne(sql.c_str(), id);
}

void AccountStore::setDisplayName(const std::string& id, const std::string& displayName) {
  database_.write([&](SqlConnection& connection) {
    connection.query("UPDATE accounts SET display_name = $2 WHERE id = $1", {id, displayName});
  });
}

void AccountStore::setPassword(const std::string& id, const std::string& passwordHash) {
  database_.write([&](SqlConnection& connection) {
    connection.query("UPDATE accounts SET password_hash = $2 WHERE id = $1", {id, passwordHash});
    connection.query("DELETE FROM sessions WHERE user_id = $1", {id});
    connection.query("DELETE FROM password_resets WHERE user_id = $1", {id});
  });
}

SessionGrant AccountStore::openSession(const std::string& userId, std::int64_t expiresAt) {
  SessionGrant grant{randomToken(), expiresAt};
  database_.write([&](SqlConnection& connection) {
    // Expired sessions of this account go as a new one comes, so the table does not grow forever.
    connection.query("DELETE FROM sessions WHERE user_id = $1 AND expires_at <= $2",
                     {userId, nowSeconds()});
    connection.query("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ($1, $2, $3)",
                     {tokenHash(grant.token), userId, expiresAt});
  });
  return grant;
}

std::optional<std::string> AccountStore::sessionUser(const std::string& token, std::int64_t now) {
  std::optional<std::string> user;
  database_.read([&](SqlConnection& connection) {
    auto rows =
        connection.query("SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                         {tokenHash(token), now});
    if (!rows.empty()) user = rows[0][0];
  });
  return user;
}

void AccountStore::closeSession(const std::string& token) {
  database_.write([&](SqlConnection& connection) {
    connection.query("DELETE FROM sessions WHERE token_hash = $1", {tokenHash(token)});
  });
}

std::string AccountStore::openReset(const std::string& userId, std::int64_t expiresAt) {
  std::string token = randomToken();
  database_.write([&](SqlConnection& connection) {
    connection.query("DELETE FROM password_resets WHERE user_id = $1 AND expires_at <= $2",
                     {userId, nowSeconds()});
    connection.query(
        "INSERT INTO password_resets (token_hash, user_id, expires_at) VALUES ($1, $2, $3)",
        {tokenHash(token), userId, expiresAt});
  });
  return token;
}

std::optional<std::string> AccountStore::consumeReset(const std::string& token, std::int64_t now) {
  std::optional<std::string> user;
  database_.write([&](SqlConnection& connection) {
    // Deleting and reading in one statement makes the token single-use even under a race.
    auto rows = connection.query(
        "DELETE FROM password_resets WHERE token_hash = $1 RETURNING user_id, expires_at",
        {tokenHash(token)});
    if (!rows.empty() && cellInt(rows[0][1]) > now) user = rows[0][0];
  });
  return user;
}

}  // namespace server

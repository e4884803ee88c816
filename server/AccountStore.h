#pragma once
// Accounts, their sessions and their password-reset tokens in the database. Tokens are handed out
// once and kept only as hashes.

#include <cstdint>
#include <optional>
#include <string>

#include "server/Database.h"

namespace server {

struct Account {
  std::string id;
  std::string email;         // normalised; empty for an anonymous account
  std::string displayName;   // empty until set
  std::string passwordHash;  // argon2id string; empty for an anonymous account
  bool anonymous() const { return email.empty(); }
};

/// A session as handed to its client: the token appears only here.
struct SessionGrant {
  std::string token;
  std::int64_t expiresAt = 0;  // unix seconds
};

class AccountStore {
 public:
  explicit AccountStore(Database& database) : database_(database) {}

  /// A new account without e-mail or password.
  Account createAnonymous();
  /// A new account with e-mail and password, or nothing when the e-mail is taken.
  std::optional<Account> createWithEmail(const std::string& email, const std::string& passwordHash,
                                         const std::string& displayName);
  std::optional<Account> findByEmail(const std::string& email);
  std::optional<Account> findById(const std::string& id);
  void setDisplayName(const std::string& id, const std::string& displayName);
  /// Sets a new password hash and revokes every session and reset token of the account.
  void setPassword(const std::string& id, const std::string& passwordHash);

  /// Opens a session for `userId` that ends at `expiresAt` (unix seconds).
  SessionGrant openSession(const std::string& userId, std::int64_t expiresAt);
  /// The account id of a session token still valid at `now`, or nothing.
  std::optional<std::string> sessionUser(const std::string& token, std::int64_t now);
  /// Revokes one session token.
  void closeSession(const std::string& token);

  /// A single-use password-reset token for `userId`, valid until `expiresAt`.
  std::string openReset(const std::string& userId, std::int64_t expiresAt);
  /// Uses up a reset token: the account id when it was valid at `now`, else nothing.
  std::optional<std::string> consumeReset(const std::string& token, std::int64_t now);

 private:
  std::optional<Account> findOne(const char* sql, const std::string& key);

  Database& database_;
};

}  // namespace server

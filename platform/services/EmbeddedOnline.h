#pragma once
// The online services on this machine alone: accounts, sessions and army documents in one SQLite
// file of the game's data folder, with the value types, write rules and errors of the online
// server, so the whole online mode works without a network. Passwords are kept as argon2id hashes,
// session tokens only as hashes; the session of the signed-in player is kept in the data folder.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/AuthService.h"
#include "platform/services/DocumentStore.h"
#include "platform/services/SessionFile.h"

namespace platform {

class EmbeddedDatabase;

/// Accounts of the embedded services.
class EmbeddedAuthService : public AuthService,
                            public std::enable_shared_from_this<EmbeddedAuthService> {
 public:
  /// `database` is shared with the document store; `session` keeps the signed-in player.
  EmbeddedAuthService(std::shared_ptr<EmbeddedDatabase> database, SessionFile session);

  Task<AuthUser> createUserWithEmailAndPassword(const std::string& email,
                                                const std::string& password) override;
  Task<AuthUser> signInWithEmailAndPassword(const std::string& email,
                                            const std::string& password) override;
  Task<AuthUser> signInAnonymously() override;
  Task<NoResult> sendPasswordResetEmail(const std::string& email) override;
  Task<NoResult> updateUserProfile(const std::string& displayName) override;
  void signOut() override;

 private:
  // Opens a session for `user` and makes him current between frames, then completes `task`.
  void signInLater(AuthUser user, Task<AuthUser> task);
  // Replaces the current session by a new one for `user` and makes him current.
  void openSession(const AuthUser& user);

  std::shared_ptr<EmbeddedDatabase> database_;
  SessionFile session_;
  std::string token_;  // of the current session; empty when signed out
};

/// Army documents of the embedded services; writes are made as the embedded current user.
class EmbeddedDocumentStore : public DocumentStore {
 public:
  EmbeddedDocumentStore(std::shared_ptr<EmbeddedDatabase> database, const AuthService& auth);

  std::string newDocumentId() override;
  Task<NoResult> mergeWrite(const DocumentReference& doc, const FieldMap& fields) override;
  Task<DocumentSnapshot> read(const DocumentReference& doc) override;
  Task<QuerySnapshot> queryAtLeast(const std::string& collection, const std::string& field,
                                   std::int64_t bound, int limit) override;

 private:
  std::string callerId() const;

  std::shared_ptr<EmbeddedDatabase> database_;
  const AuthService& auth_;
};

/// Opens the embedded database at `file` (":memory:" for one kept in memory); never fails: an
/// unusable file is logged and the services then answer every request with a failure.
std::shared_ptr<EmbeddedDatabase> openEmbeddedDatabase(const std::filesystem::path& file);

/// A random id of 20 characters of A-Z, a-z, 0-9 (account and document ids).
std::string randomId();
/// A random session token (URL-safe Base64 of 32 random bytes).
std::string randomToken();

}  // namespace platform

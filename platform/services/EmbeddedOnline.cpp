#include "platform/services/EmbeddedOnline.h"

#include <mutex>
#include <optional>

#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "platform/services/ArmyDocumentRules.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceError.h"

namespace platform {

namespace {

constexpr int kBusyTimeoutMs = 2000;
// argon2id at OWASP's lowest recommended cost (19 MiB, 2 passes): a moment per sign-in.
constexpr unsigned long long kHashPasses = 2;
constexpr size_t kHashMemory = 19u * 1024u * 1024u;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts("
    " id TEXT PRIMARY KEY NOT NULL, email TEXT UNIQUE, password_hash TEXT,"
    " display_name TEXT NOT NULL DEFAULT '', anonymous INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sessions("
    " token_hash TEXT PRIMARY KEY NOT NULL, account_id TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS documents("
    " collection TEXT NOT NULL, id TEXT NOT NULL, owner TEXT NOT NULL, fields TEXT NOT NULL,"
    " PRIMARY KEY(collection, id));"
    "PRAGMA user_version = 1;";

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string hashToken(const std::string& token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (db_ && sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      spdlog::error("Embedded online store: {}", sqlite3_errmsg(db_));
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text) {
    if (statement_)
      sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bindNull(int index) {
    if (statement_) sqlite3_bind_null(statement_, index);
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  /// True while there is a row.
  bool row() {
    if (!statement_) return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
      failed_ = true;
      spdlog::error("Embedded online store: {}", sqlite3_errmsg(db_));
    }
    return false;
  }
  /// Runs a statement without rows; false on failure (a broken constraint included).
  bool run() {
    row();
    return statement_ && !failed_;
  }
  std::string text(int column) const {
    const unsigned char* value = sqlite3_column_text(statement_, column);
    return value ? reinterpret_cast<const char*>(value) : std::string();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

AuthUser userFrom(const Statement& row, int first) {
  AuthUser user;
  user.userId = row.text(first);
  user.email = row.text(first + 1);
  user.displayName = row.text(first + 2);
  user.anonymous = row.integer(first + 3) != 0;
  return user;
}

}  // namespace

std::string randomId() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  sodiumReady();
  std::string id(20, 'A');
  for (char& c : id)
    c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return id;
}

std::string randomToken() {
  sodiumReady();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

/// The SQLite file behind the embedded services; main thread only.
class EmbeddedDatabase {
 public:
  struct Document {
    std::string owner;
    FieldMap fields;
  };

  explicit EmbeddedDatabase(const std::filesystem::path& file) {
    if (!sodiumReady()) {
      spdlog::error("Embedded online store: libsodium could not start");
      return;
    }
    std::error_code ec;
    if (file != ":memory:" && file.has_parent_path())
      std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
      spdlog::error("Embedded online store: cannot open {}: {}", file.string(),
                    db_ ? sqlite3_errmsg(db_) : "out of memory");
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    char* error = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &error) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
      spdlog::error("Embedded online store: cannot prepare {}: {}", file.string(),
                    error ? error : "unknown error");
      sqlite3_free(error);
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~EmbeddedDatabase() { sqlite3_close(db_); }
  EmbeddedDatabase(const EmbeddedDatabase&) = delete;
  EmbeddedDatabase& operator=(const EmbeddedDatabase&) = delete;

  bool usable() const { return db_ != nullptr; }

  // Accounts.

  std::optional<AuthUser> createAccount(const std::string& email, const std::string& passwordHash,
                                        const std::string& displayName, bool anonymous) {
    AuthUser user{randomId(), displayName, email, anonymous};
    Statement insert(db_,
                     "INSERT INTO accounts(id, email, password_hash, display_name, anonymous) "
                     "VALUES(?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, user.userId);
    if (email.empty()) {
      insert.bindNull(2).bindNull(3);
    } else {
      insert.bind(2, email).bind(3, passwordHash);
    }
    insert.bind(4, displayName).bind(5, std::int64_t{anonymous ? 1 : 0});
    if (!insert.run()) return std::nullopt;
    return user;
  }
  bool emailTaken(const std::string& email) {
    Statement find(db_, "SELECT 1 FROM accounts WHERE email = ?1");
    find.bind(1, email);
    return find.row();
  }
  /// The account with this e-mail and its password hash.
  std::optional<std::pair<AuthUser, std::string>> accountByEmail(const std::string& email) {
    Statement find(db_,
                   "SELECT id, email, display_name, anonymous, password_hash FROM accounts "
                   "WHERE email = ?1");
    find.bind(1, email);
    if (!find.row()) return std::nullopt;
    return std::pair{userFrom(find, 0), find.text(4)};
  }
  bool setDisplayName(const std::string& id, const std::string& name) {
    Statement update(db_, "UPDATE accounts SET display_name = ?2 WHERE id = ?1");
    update.bind(1, id).bind(2, name);
    return update.run();
  }

  // Sessions, kept by token hash.

  bool addSession(const std::string& token, const std::string& accountId) {
    Statement insert(db_, "INSERT INTO sessions(token_hash, account_id) VALUES(?1, ?2)");
    insert.bind(1, hashToken(token)).bind(2, accountId);
    return insert.run();
  }
  std::optional<AuthUser> sessionUser(const std::string& token) {
    Statement find(db_,
                   "SELECT a.id, a.email, a.display_name, a.anonymous FROM sessions s "
                   "JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ?1");
    find.bind(1, hashToken(token));
    if (!find.row()) return std::nullopt;
    return userFrom(find, 0);
  }
  void removeSession(const std::string& token) {
    Statement remove(db_, "DELETE FROM sessions WHERE token_hash = ?1");
    remove.bind(1, hashToken(token)).run();
  }

  // Documents; fields kept as a JSON object.

  std::optional<Document> document(const std::string& collection, const std::string& id) {
    Statement find(db_, "SELECT owner, fields FROM documents WHERE collection = ?1 AND id = ?2");
    find.bind(1, collection).bind(2, id);
    if (!find.row()) return std::nullopt;
    return Document{find.text(0), parseFields(find.text(1))};
  }
  bool putDocument(const std::string& collection, const std::string& id, const std::string& owner,
                   const FieldMap& fields) {
    Statement upsert(db_,
                     "INSERT INTO documents(collection, id, owner, fields) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(collection, id) DO UPDATE SET fields = excluded.fields");
    upsert.bind(1, collection).bind(2, id).bind(3, owner).bind(4, fieldsToJson(fields).dump());
    return upsert.run();
  }
  std::vector<std::pair<std::string, FieldMap>> documents(const std::string& collection) {
    std::vector<std::pair<std::string, FieldMap>> out;
    Statement all(db_, "SELECT id, fields FROM documents WHERE collection = ?1");
    all.bind(1, collection);
    while (all.row())
      out.emplace_back(all.text(0), parseFields(all.text(1)));
    return out;
  }

 private:
  static FieldMap parseFields(const std::string& text) {
    std::optional<FieldMap> fields = fieldsFromJson(nlohmann::json::parse(text, nullptr, false));
    return fields ? *fields : FieldMap{};
  }

  sqlite3* db_ = nullptr;
};

std::shared_ptr<EmbeddedDatabase> openEmbeddedDatabase(const std::filesystem::path& file) {
  return std::make_shared<EmbeddedDatabase>(file);
}

namespace {

constexpr const char* kEmbeddedBackend = "embedded";

ServiceError unavailable() {
  return {"internal", "The game's own account store cannot be opened."};
}

template <class T>
Task<T> refused(const ServiceError& error) {
  return Task<T>::failedWith(error);
}

}  // namespace

// ---- Accounts -----------------------------------------------------------------------------------

EmbeddedAuthService::EmbeddedAuthService(std::shared_ptr<EmbeddedDatabase> database,
                                         SessionFile session)
    : database_(std::move(database)), session_(std::move(session)) {
  // The player signed in on an earlier run is still signed in.
  if (std::optional<StoredSession> kept = session_.load();
      kept && kept->backend == kEmbeddedBackend && database_->usable()) {
    if (std::optional<AuthUser> user = database_->sessionUser(kept->token)) {
      token_ = kept->token;
      setCurrentUser(*user);
    }
  }
}

void EmbeddedAuthService::signInLater(AuthUser user, Task<AuthUser> task) {
  // The user changes between frames, as with the online service.
  MainThreadQueue::instance().post(
      [weak = weak_from_this(), user = std::move(user), task]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->openSession(user);
        task.succeed(user);
      });
}

void EmbeddedAuthService::openSession(const AuthUser& user) {
  {
    if (!token_.empty()) database_->removeSession(token_);
    token_ = randomToken();
    database_->addSession(token_, user.userId);
    session_.save({kEmbeddedBackend, token_, user});
    setCurrentUser(user);
  }
}

Task<AuthUser> EmbeddedAuthService::createUserWithEmailAndPassword(const std::string& email,
                                                                   const std::string& password) {
  if (!database_->usable()) return refused<AuthUser>(unavailable());
  const std::string normalised = normalisedEmail(email);
  if (!plausibleEmail(normalised)) return refused<AuthUser>(ServiceErrors::invalidEmail());
  if (password.size() < kMinPasswordLength) return refused<AuthUser>(ServiceErrors::weakPassword());
  if (database_->emailTaken(normalised)) return refused<AuthUser>(ServiceErrors::emailInUse());
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), kHashPasses, kHashMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return refused<AuthUser>(unavailable());
  std::optional<AuthUser> user = database_->createAccount(normalised, hash, "", false);
  if (!user) return refused<AuthUser>(unavailable());
  spdlog::info("Embedded accounts: account {} registered", user->userId);
  Task<AuthUser> task;
  signInLater(*user, task);
  return task;
}

Task<AuthUser> EmbeddedAuthService::signInWithEmailAndPassword(const std::string& email,
                                                               const std::string& password) {
  if (!database_->usable()) return refused<AuthUser>(unavailable());
  auto found = database_->accountByEmail(normalisedEmail(email));
  // Unknown address and wrong password answer alike.
  if (!found ||
      crypto_pwhash_str_verify(found->second.c_str(), password.data(), password.size()) != 0)
    return refused<AuthUser>(ServiceErrors::wrongCredentials());
  Task<AuthUser> task;
  signInLater(found->first, task);
  return task;
}

Task<AuthUser> EmbeddedAuthService::signInAnonymously() {
  if (!database_->usable()) return refused<AuthUser>(unavailable());
  std::optional<AuthUser> user = database_->createAccount("", "", "", true);
  if (!user) return refused<AuthUser>(unavailable());
  Task<AuthUser> task;
  signInLater(*user, task);
  return task;
}

Task<NoResult> EmbeddedAuthService::sendPasswordResetEmail(const std::string& email) {
  // There is no mail on this machine: the request is accepted for any plausible address, as the
  // server does (it never tells whether an account exists).
  if (!plausibleEmail(normalisedEmail(email)))
    return refused<NoResult>(ServiceErrors::invalidEmail());
  spdlog::info("Embedded accounts: a password reset was asked for; mail is not sent offline");
  return Task<NoResult>::succeeded({});
}

Task<NoResult> EmbeddedAuthService::updateUserProfile(const std::string& displayName) {
  if (!currentUser()) return refused<NoResult>(ServiceErrors::unauthenticated());
  if (characterCount(displayName) > kMaxDisplayName)
    return refused<NoResult>(ServiceErrors::badRequest(std::string("The name is longer than ") +
                                                       std::to_string(kMaxDisplayName) +
                                                       " characters."));
  if (!database_->setDisplayName(currentUser()->userId, displayName))
    return refused<NoResult>(unavailable());
  Task<NoResult> task;
  MainThreadQueue::instance().post([weak = weak_from_this(), displayName, task]() mutable {
    auto self = weak.lock();
    if (self && self->currentUser()) {
      AuthUser user = *self->currentUser();
      user.displayName = displayName;
      self->session_.save({kEmbeddedBackend, self->token_, user});
      self->setCurrentUser(user);
    }
    task.succeed({});
  });
  return task;
}

void EmbeddedAuthService::signOut() {
  MainThreadQueue::instance().post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (!self->token_.empty()) self->database_->removeSession(self->token_);
    self->token_.clear();
    self->session_.remove();
    self->setCurrentUser(std::nullopt);
  });
}

// ---- Documents ----------------------------------------------------------------------------------

EmbeddedDocumentStore::EmbeddedDocumentStore(std::shared_ptr<EmbeddedDatabase> database,
                                             const AuthService& auth)
    : database_(std::move(database)), auth_(auth) {}

std::string EmbeddedDocumentStore::callerId() const {
  return auth_.currentUser() ? auth_.currentUser()->userId : std::string();
}

std::string EmbeddedDocumentStore::newDocumentId() {
  return randomId();
}

Task<NoResult> EmbeddedDocumentStore::mergeWrite(const DocumentReference& doc,
                                                 const FieldMap& fields) {
  const std::string caller = callerId();
  std::optional<ServiceError> refusal;
  if (!database_->usable()) {
    refusal = unavailable();
  } else if (doc.collection() != kArmyCollection) {
    refusal = ServiceErrors::badRequest("unknown collection \"" + doc.collection() + "\"");
  } else {
    std::optional<EmbeddedDatabase::Document> stored =
        database_->document(doc.collection(), doc.id());
    // A fresh id belongs to whoever writes it first.
    const std::string owner = stored ? stored->owner : (doc.fresh() ? caller : doc.id());
    FieldMap merged = stored ? stored->fields : FieldMap{};
    refusal = checkArmyWrite(caller, doc.id(), owner, merged, fields);
    if (!refusal) {
      for (const auto& [name, value] : fields)
        merged[name] = value;
      if (!database_->putDocument(doc.collection(), doc.id(), owner, merged))
        refusal = unavailable();
    }
  }
  if (!refusal) return Task<NoResult>::succeeded({});
  spdlog::warn("Write to {}/{} refused: {} ({})", doc.collection(), doc.id(), refusal->message,
               refusal->code);
  return Task<NoResult>::failedWith(*refusal);
}

Task<DocumentSnapshot> EmbeddedDocumentStore::read(const DocumentReference& doc) {
  if (callerId().empty()) return refused<DocumentSnapshot>(ServiceErrors::unauthenticated());
  if (!database_->usable()) return refused<DocumentSnapshot>(unavailable());
  DocumentSnapshot snapshot;
  snapshot.id = doc.id();
  if (std::optional<EmbeddedDatabase::Document> stored =
          database_->document(doc.collection(), doc.id())) {
    snapshot.exists = true;
    snapshot.fields = std::move(stored->fields);
  }
  return Task<DocumentSnapshot>::succeeded(std::move(snapshot));
}

Task<QuerySnapshot> EmbeddedDocumentStore::queryAtLeast(const std::string& collection,
                                                        const std::string& field,
                                                        std::int64_t bound, int limit) {
  if (callerId().empty()) return refused<QuerySnapshot>(ServiceErrors::unauthenticated());
  if (!database_->usable()) return refused<QuerySnapshot>(unavailable());
  if (armyFieldType(field) != ArmyFieldType::Int)
    return refused<QuerySnapshot>(
        ServiceErrors::badRequest("\"" + field + "\" is not an int field"));
  if (limit < 1 || limit > 100)
    return refused<QuerySnapshot>(ServiceErrors::badRequest("the limit must be 1 to 100"));
  QuerySnapshot snapshot;
  for (auto& [id, fields] : database_->documents(collection)) {
    auto value = fields.find(field);
    if (value == fields.end() || !std::holds_alternative<std::int64_t>(value->second)) continue;
    if (std::get<std::int64_t>(value->second) < bound) continue;
    snapshot.documents.push_back({id, true, std::move(fields)});
    if (static_cast<int>(snapshot.documents.size()) >= limit) break;
  }
  return Task<QuerySnapshot>::succeeded(std::move(snapshot));
}

}  // namespace platform

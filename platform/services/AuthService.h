#pragma once
// The sign-in service: anonymous accounts and accounts with e-mail and password, a display name per
// account, password reset mails. Requests answer through tasks; the current user changes on the
// main thread between frames, and every change is announced to the state-changed listeners there.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/services/Task.h"

namespace platform {

/// A signed-in account.
struct AuthUser {
  std::string userId;       ///< stable, unique; also the id of the player's army document
  std::string displayName;  ///< empty until set
  std::string email;        ///< empty for anonymous accounts
  bool anonymous = false;

  bool operator==(const AuthUser&) const = default;
};

/// The sign-in service.
class AuthService {
 public:
  using Listener = std::function<void()>;
  using ListenerId = int;

  virtual ~AuthService() = default;

  /// The process-wide service (see OnlineServices for which one); it may already hold the user
  /// of an earlier run.
  static AuthService& instance();

  /// Adds a handler called on the main thread after every change of the current user (and
  /// possibly when nothing changed); the id removes it.
  ListenerId addStateChangedListener(Listener listener);
  void removeStateChangedListener(ListenerId id);

  /// The signed-in user, or none.
  const std::optional<AuthUser>& currentUser() const { return user_; }

  /// Creates an account and signs it in.
  virtual Task<AuthUser> createUserWithEmailAndPassword(const std::string& email,
                                                        const std::string& password) = 0;
  virtual Task<AuthUser> signInWithEmailAndPassword(const std::string& email,
                                                    const std::string& password) = 0;
  /// Creates a new anonymous account and signs it in.
  virtual Task<AuthUser> signInAnonymously() = 0;
  virtual Task<NoResult> sendPasswordResetEmail(const std::string& email) = 0;
  /// Sets the current user's display name.
  virtual Task<NoResult> updateUserProfile(const std::string& displayName) = 0;
  /// Forgets the current user (and the session kept for the next run).
  virtual void signOut() = 0;

 protected:
  /// Makes `user` the current one and tells the listeners; main thread only.
  void setCurrentUser(std::optional<AuthUser> user);

 private:
  std::optional<AuthUser> user_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId nextListener_ = 1;
};

}  // namespace platform

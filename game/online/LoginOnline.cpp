#include "game/online/LoginOnline.h"

#include <spdlog/spdlog.h>

#include "game/data/StoreKeys.h"
#include "game/online/GetArmysPublished.h"
#include "game/online/NameGenerator.h"
#include "platform/services/OnlineServices.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

namespace {

platform::PrefsStore& store() {
  return platform::PrefsStore::instance();
}

std::string textOf(const platform::Ref<platform::ui::InputField>& field) {
  const platform::ui::InputField* f = field.get();
  return f ? f->text() : std::string();
}

}  // namespace

template <class T, class F>
void LoginOnline::whenDone(const platform::Task<T>& task, F then) {
  task.continueWithOnMainThread([self = platform::Ref<LoginOnline>(this),
                                 then = std::move(then)](const platform::Task<T>& done) {
    if (LoginOnline* screen = self.get()) then(*screen, done);
  });
}

void LoginOnline::start() {
  InitializeCloud();
}

void LoginOnline::onDestroy() {
  if (auth) auth->removeStateChangedListener(listener_);
  auth.reset();
}

void LoginOnline::InitializeCloud() {
  auth = platform::OnlineServices::authHandle();
  listener_ = auth->addStateChangedListener([self = platform::Ref<LoginOnline>(this)] {
    if (LoginOnline* screen = self.get()) screen->AuthStateChanged();
  });
  AuthStateChanged();
}

void LoginOnline::AuthStateChanged() {
  setAlert(" ");
  if (!auth) return;
  const std::optional<platform::AuthUser>& current = auth->currentUser();
  const bool same =
      current.has_value() == user.has_value() && (!current || current->userId == user->userId);
  if (same) return;
  const bool signedIn = current.has_value();
  if (!signedIn && user) {
    spdlog::info("Signed out {}", user->userId);
    spdlog::info("Signed out {}", user->displayName);
    show(ArmysScreen, false);
    show(RegisterScreen, false);
    show(LoginScreen, true);
    store().setString(StoreKeys::kUserId, "");
    store().setString(StoreKeys::kUserName, "");
  }
  user = current;
  if (!signedIn) return;

  spdlog::info("Signed in {}", user->userId);
  spdlog::info("Signed in {}", user->displayName);
  std::string name = user->displayName;
  if (name.empty()) {
    const std::string typed = textOf(UserNameRegister);
    name = typed.empty() ? NameGenerator::CreateNewName() : typed;
    updateDisplayName(name);
  }
  store().setString(StoreKeys::kUserId, user->userId);
  store().setString(StoreKeys::kUserName, name);
  show(ArmysScreen, true);
  show(RegisterScreen, false);
  show(LoginScreen, false);
  if (platform::GameObject* screen = ArmysScreen.get()) {
    if (auto* armies = screen->getComponent<GetArmysPublished>()) {
      armies->GetMyCollections();
      armies->getMyArmyDocAsync();
    }
  }
}

void LoginOnline::RegisteSwitchClick() {
  setAlert(" ");
  show(RegisterScreen, true);
  show(LoginScreen, false);
}

void LoginOnline::LoginSwitchClick() {
  setAlert(" ");
  show(RegisterScreen, false);
  show(LoginScreen, true);
}

bool LoginOnline::validEmail(const std::string& email) {
  const size_t at = email.find('@');
  return at != std::string::npos && at > 0;
}

void LoginOnline::RegisterSingInClick() {
  const std::string userName = textOf(UserNameRegister);
  const std::string email = textOf(EmailRegister);
  const std::string password = textOf(PassRegister);
  if (!userName.empty() && validEmail(email) && !password.empty()) {
    CreateUserEmail(userName, email, password);
  } else {
    AlertRedMessage("Enter the UserName, Email and Password");
  }
}

void LoginOnline::CreateUserEmail(const std::string&, const std::string& email,
                                  const std::string& password) {
  AlertRedMessage("Wait...");
  show(RegisterScreen, false);
  whenDone(auth->createUserWithEmailAndPassword(email, password),
           [](LoginOnline& screen, const platform::Task<platform::AuthUser>& task) {
             if (task.isCanceled()) {
               screen.AlertRedMessage("CreateUserWithEmailAndPassword was canceled.");
               screen.show(screen.RegisterScreen, true);
             } else if (task.isFaulted()) {
               screen.AlertRedMessage("CreateUserWithEmailAndPassword encountered an error: " +
                                      task.errorMessage());
               screen.show(screen.RegisterScreen, true);
             }
           });
}

void LoginOnline::LogInClick() {
  const std::string email = textOf(EmailLogin);
  const std::string password = textOf(PassLogin);
  if (validEmail(email) && !password.empty()) {
    SingInEmail(email, password);
  } else {
    AlertRedMessage("Enter the Email And Password");
  }
}

void LoginOnline::SingInEmail(const std::string& email, const std::string& password) {
  AlertRedMessage("Wait...");
  show(LoginScreen, false);
  whenDone(auth->signInWithEmailAndPassword(email, password),
           [](LoginOnline& screen, const platform::Task<platform::AuthUser>& task) {
             if (task.isCanceled()) {
               screen.AlertRedMessage("SignInWithEmailAndPasswordAsync was canceled.");
               screen.show(screen.LoginScreen, true);
             } else if (task.isFaulted()) {
               screen.AlertRedMessage("SignInWithEmailAndPasswordAsync encountered an error: " +
                                      task.errorMessage());
               screen.show(screen.LoginScreen, true);
             }
           });
}

void LoginOnline::ResetPassClick() {
  const std::string email = textOf(EmailLogin);
  if (!validEmail(email)) {
    AlertRedMessage("Enter the Email you registered");
    return;
  }
  resetPassWithEmail(email);
}

void LoginOnline::resetPassWithEmail(const std::string& emailAddress) {
  whenDone(auth->sendPasswordResetEmail(emailAddress),
           [](LoginOnline& screen, const platform::Task<platform::NoResult>& task) {
             if (task.isCanceled()) {
               screen.AlertRedMessage("Send Password Reset Email was canceled.");
             } else if (task.isFaulted()) {
               screen.AlertRedMessage("SendPasswordResetEmailAsync encountered an error: " +
                                      task.errorMessage());
             } else {
               spdlog::info("Password reset email sent successfully.");
             }
           });
  AlertRedMessage("Check Your Email!");
}

void LoginOnline::SingInAnonimousClick() {
  AlertRedMessage("Wait...");
  show(RegisterScreen, false);
  show(LoginScreen, false);
  whenDone(auth->signInAnonymously(),
           [](LoginOnline& screen, const platform::Task<platform::AuthUser>& task) {
             if (task.isCanceled()) {
               screen.AlertRedMessage("SignIn was canceled.");
             } else if (task.isFaulted()) {
               screen.AlertRedMessage("SignIn encountered an error: " + task.errorMessage());
             } else {
               return;
             }
             // The player needs a way to try again: back to the e-mail sign-in screen.
             screen.show(screen.LoginScreen, true);
           });
}

void LoginOnline::SignOutClick() {
  if (auth) auth->signOut();
}

void LoginOnline::updateDisplayName(const std::string& displayName) {
  if (!auth || !auth->currentUser()) return;
  whenDone(auth->updateUserProfile(displayName),
           [](LoginOnline& screen, const platform::Task<platform::NoResult>& task) {
             if (task.isCanceled()) {
               screen.AlertRedMessage("UpdateUserProfileAsync was canceled.");
             } else if (task.isFaulted()) {
               screen.AlertRedMessage("UpdateUserProfileAsync encountered an error: " +
                                      task.errorMessage());
             }
           });
}

void LoginOnline::AlertRedMessage(const std::string& msg) {
  setAlert(msg.empty() ? "FAIL" : msg);
  platform::startSequence(*this, changeTextAlert(msg));
}

platform::Sequence LoginOnline::changeTextAlert(std::string) {
  co_await platform::wait(0.5f);
  // Redraw the line as it stands (its text is kept).
  if (platform::ui::Text* alert = AlertText.get()) alert->text = std::string(alert->text);
}

void LoginOnline::setAlert(const std::string& text) {
  if (platform::ui::Text* alert = AlertText.get()) alert->text = text;
}

void LoginOnline::show(const platform::Ref<platform::GameObject>& screen, bool shown) {
  if (platform::GameObject* object = screen.get()) object->setActive(shown);
}

}  // namespace game

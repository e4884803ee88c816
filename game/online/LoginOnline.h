#pragma once
// The sign-in screen of the online menu: anonymous sign-in, registration with user name, e-mail and
// password, e-mail sign-in and the password-reset mail, with one red alert line for the player.
// Whenever the sign-in service reports another user, it stores the account id and army name on
// the device and switches between the sign-in screens and the armies screen.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/services/AuthService.h"
#include "platform/time/Sequence.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace game {

/// Controller of the sign-in screens.
class LoginOnline : public platform::Behaviour {
 public:
  /// The sign-in service, taken when the screen starts; none before and after.
  std::shared_ptr<platform::AuthService> auth;
  /// The user last seen signed in; none at first.
  std::optional<platform::AuthUser> user;
  /// The armies screen; carries the GetArmysPublished.
  platform::Ref<platform::GameObject> ArmysScreen;
  /// The e-mail sign-in screen.
  platform::Ref<platform::GameObject> LoginScreen;
  platform::Ref<platform::GameObject> RegisterScreen;
  /// One line of messages to the player.
  platform::Ref<platform::ui::Text> AlertText;
  platform::Ref<platform::ui::InputField> EmailLogin;
  platform::Ref<platform::ui::InputField> PassLogin;
  platform::Ref<platform::ui::InputField> UserNameRegister;
  platform::Ref<platform::ui::InputField> EmailRegister;
  platform::Ref<platform::ui::InputField> PassRegister;

  template <class V>
  void visit(V& v) {
    v("ArmysScreen", ArmysScreen);
    v("LoginScreen", LoginScreen);
    v("RegisterScreen", RegisterScreen);
    v("AlertText", AlertText);
    v("EmailLogin", EmailLogin);
    v("PassLogin", PassLogin);
    v("UserNameRegister", UserNameRegister);
    v("EmailRegister", EmailRegister);
    v("PassRegister", PassRegister);
  }

  /// Takes the service, listens to its user changes and handles the current state at once.
  void InitializeCloud();
  /// Stores the new user's id and army name, or clears them on a sign-out, and switches screens.
  void AuthStateChanged();

  void RegisteSwitchClick();
  void LoginSwitchClick();
  void RegisterSingInClick();
  void LogInClick();
  void ResetPassClick();
  void SingInAnonimousClick();
  /// Signs the player out (the armies screen's sign-out button).
  void SignOutClick();

  /// Registers with the service; the user name is taken by the state change, not here.
  void CreateUserEmail(const std::string& userName, const std::string& email,
                       const std::string& password);
  void SingInEmail(const std::string& email, const std::string& password);
  void resetPassWithEmail(const std::string& emailAddress);
  /// Sets the current user's display name at the service.
  void updateDisplayName(const std::string& displayName);
  /// Shows `msg` ("FAIL" for an empty one) in the alert line.
  void AlertRedMessage(const std::string& msg);
  /// Waits 0.5 s, then has the alert line redrawn.
  platform::Sequence changeTextAlert(std::string msg);

  /// True for an e-mail with an at sign after its first character.
  static bool validEmail(const std::string& email);

 protected:
  void start() override;
  void onDestroy() override;

 private:
  void setAlert(const std::string& text);
  void show(const platform::Ref<platform::GameObject>& screen, bool shown);
  // Runs `then` on this screen when `task` completes, unless the screen is gone by then.
  template <class T, class F>
  void whenDone(const platform::Task<T>& task, F then);

  platform::AuthService::ListenerId listener_ = 0;
};

}  // namespace game

// The sign-in screens through the input feed against the embedded services: each sign-in kind,
// the refusals before and by the service, the password reset, sign-out and a remembered user.

#include "tests/game/online/OnlineFixture.h"

using namespace online_test;

namespace {

// The two screen prefixes end in a slash so that a child's name can be appended directly. kArmies
// has none because it is also checked as an object itself, so its children need a leading slash,
// as in "/Stats/Sign out".
const std::string kLogin = "Canvas/Login screen/";
const std::string kRegister = "Canvas/Register screen/";
const std::string kArmies = "Canvas/Armies screen";

// The helpers drive the forms by keyboard and return without waiting for the service's answer. A
// test can therefore look at the state in between, and must call wait() before it checks a result.
// Setting answersArrive to false first holds the answer back for as long as the test needs.
class LoginOnlineTest : public OnlineFixture {
 protected:
  // Must start on the login screen, because the first step presses its Register button. Tab
  // carries the focus from name to email to password, so the text lands in the right fields only
  // while the form keeps that order.
  void registerWithKeyboard(const std::string& name, const std::string& email,
                            const std::string& password) {
    click(kLogin + "Register");
    typeInto(kRegister + "User name", name);
    feed.tapKey(KeyCode::Tab);
    feed.type(email);
    frame();
    feed.tapKey(KeyCode::Tab);
    feed.type(password);
    frame();
    feed.tapKey(KeyCode::Return);  // submits the registration
  }
  // Expects the login screen to be showing, with the password field next after the email in Tab
  // order.
  void signInWithKeyboard(const std::string& email, const std::string& password) {
    typeInto(kLogin + "Email", email);
    feed.tapKey(KeyCode::Tab);
    feed.type(password);
    frame();
    feed.tapKey(KeyCode::Return);
  }
  std::string stored(std::string_view key) { return prefs().getString(key); }
};

TEST_F(LoginOnlineTest, AGuestGetsAGeneratedArmyNameAndTheArmiesScreen) {
  loadOnlineMenu();
  EXPECT_TRUE(shown(kLogin + "Guest"));
  EXPECT_FALSE(shown(kArmies));
  // With the answer held back, the waiting state can be checked: the alert is up and both forms
  // are hidden.
  answersArrive = false;
  click(kLogin + "Guest");
  EXPECT_EQ(alert(), "Wait...");
  EXPECT_FALSE(shown("Canvas/Login screen"));
  EXPECT_FALSE(shown("Canvas/Register screen"));
  answersArrive = true;
  wait(0.2f);

  ASSERT_TRUE(auth().currentUser());
  EXPECT_TRUE(shown(kArmies));
  EXPECT_EQ(stored(keys::kUserId), auth().currentUser()->userId);
  // "BlackBeard" is the value before any name is generated, so a different one proves that the
  // generator ran. The same name must then reach the prefs and the account.
  EXPECT_NE(game::NameGenerator::currentName, "BlackBeard");
  EXPECT_EQ(stored(keys::kUserName), game::NameGenerator::currentName);
  EXPECT_EQ(auth().currentUser()->displayName, game::NameGenerator::currentName);
  // A cleared alert holds a single space, not an empty string.
  EXPECT_EQ(alert(), " ");
}

TEST_F(LoginOnlineTest, TheLongestGeneratedNameIsTakenAsDisplayNameAndArmyName) {
  const std::string name = longestGeneratedName();
  EXPECT_EQ(name.size(), 81u);
  loadOnlineMenu();
  click(kLogin + "Guest");
  wait(0.2f);
  ASSERT_TRUE(auth().currentUser());
  // Guest sign-in picks its own name, so the longest one is set afterwards through the same login
  // component.
  login().updateDisplayName(name);
  wait(0.2f);
  EXPECT_EQ(alert(), " ") << "the name was refused";
  EXPECT_EQ(auth().currentUser()->displayName, name);
  const std::string id = auth().currentUser()->userId;
  // The army document is written directly, which tests the store's acceptance of the name apart
  // from the account's.
  armys().document(id).setMerge({{"ArmyName", name}});
  Task<DocumentSnapshot> read = armys().document(id).getSnapshot();
  wait(0.2f);
  // result() is read only once the task has completed, since && stops at the first false operand.
  ASSERT_TRUE(read.isCompleted() && read.result().exists);
  EXPECT_EQ(std::get<std::string>(read.result().fields.at("ArmyName")), name);
}

TEST_F(LoginOnlineTest, RegisteringWithTheKeyboardKeepsTheTypedNameAndMasksThePassword) {
  loadOnlineMenu();
  registerWithKeyboard("Anne", "anne@example.org", "longenough");
  // "longenough" has ten characters, hence ten asterisks.
  EXPECT_EQ(object(kRegister + "Password/Text").getComponent<ui::Text>()->text, "**********");
  wait(0.2f);
  ASSERT_TRUE(auth().currentUser());
  EXPECT_EQ(auth().currentUser()->email, "anne@example.org");
  EXPECT_EQ(stored(keys::kUserName), "Anne");
  EXPECT_EQ(auth().currentUser()->displayName, "Anne");
  EXPECT_TRUE(shown(kArmies));
  EXPECT_EQ(game::NameGenerator::currentName, "BlackBeard") << "no name generated";

  // Signing in again later keeps the display name, whatever the name field holds.
  click(kArmies + "/Stats/Sign out");
  wait(0.1f);
  EXPECT_TRUE(shown("Canvas/Login screen"));
  EXPECT_EQ(stored(keys::kUserId), "");
  EXPECT_EQ(stored(keys::kUserName), "");
  // Signing out leaves the key in place with an empty value instead of deleting it.
  EXPECT_TRUE(prefs().hasKey(keys::kUserId));
  field(kRegister + "User name").setText("Somebody else");
  signInWithKeyboard("anne@example.org", "longenough");
  wait(0.2f);
  EXPECT_EQ(stored(keys::kUserName), "Anne");
  EXPECT_TRUE(shown(kArmies));
}

// Each row spoils one input: an address without an @ or with nothing before it, an empty password,
// or an empty name. The fifth row has a valid address and password, so only the check on the name
// keeps an account from being created.
TEST_F(LoginOnlineTest, InputIsCheckedBeforeTheServiceIsAsked) {
  struct Case {
    const char* button;
    const char* name;
    const char* email;
    const char* password;
    const char* message;
  };
  // button                      name    e-mail             password  message
  const Case cases[] = {
      {"Sign in", "", "anne.example.org", "longenough", "Enter the Email And Password"},
      {"Sign in", "", "@example.org", "longenough", "Enter the Email And Password"},
      {"Sign in", "", "anne@example.org", "", "Enter the Email And Password"},
      {"Forgot", "", "@example.org", "", "Enter the Email you registered"},
      {"Create", "", "anne@example.org", "longenough", "Enter the UserName, Email and Password"},
      {"Create", "Anne", "anne", "longenough", "Enter the UserName, Email and Password"},
      {"Create", "Anne", "anne@example.org", "", "Enter the UserName, Email and Password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.email);
    // Reloading gives each row a fresh menu, so an alert left by the previous row cannot satisfy
    // this one.
    loadOnlineMenu();
    const bool registering = std::string(c.button) == "Create";
    const std::string screen = registering ? kRegister : kLogin;
    if (registering) click(kLogin + "Register");
    // The name is filled in only when registering, and the Register button has to be pressed first
    // to bring that screen up.
    if (registering) field(screen + "User name").setText(c.name);
    field(screen + "Email").setText(c.email);
    field(screen + "Password").setText(c.password);
    click(screen + c.button);
    EXPECT_EQ(alert(), c.message);
    // Long enough for a service answer to arrive and replace the alert, had a request been sent.
    wait(0.6f);
    EXPECT_EQ(alert(), c.message) << "the alert stays until something replaces it";
    EXPECT_TRUE(shown(registering ? "Canvas/Register screen" : "Canvas/Login screen"));
    EXPECT_FALSE(auth().currentUser());
  }
}

TEST_F(LoginOnlineTest, AFailedRequestShowsTheServiceErrorAndKeepsWhatWasTyped) {
  // An account the player will mistype the password of.
  auth().createUserWithEmailAndPassword("anne@example.org", "longenough");
  settle();
  // Without signing out, the menu would open on the armies screen and there would be no login form
  // to fill in.
  auth().signOut();
  settle();
  loadOnlineMenu();
  answersArrive = false;
  signInWithKeyboard("anne@example.org", "wrong password");
  EXPECT_EQ(alert(), "Wait...");
  EXPECT_FALSE(shown("Canvas/Login screen"));
  answersArrive = true;
  wait(0.1f);
  EXPECT_EQ(alert(),
            "SignInWithEmailAndPasswordAsync encountered an error: The email or the password is "
            "wrong.");
  EXPECT_TRUE(shown("Canvas/Login screen"));
  EXPECT_EQ(field(kLogin + "Email").text(), "anne@example.org");
  EXPECT_EQ(field(kLogin + "Password").text(), "wrong password");

  // Works only because the failed sign-in brought the login screen back. The address already
  // belongs to the account made above, so the service refuses it although every field is well
  // formed.
  registerWithKeyboard("Anne", "anne@example.org", "longenough");
  wait(0.1f);
  EXPECT_EQ(alert(),
            "CreateUserWithEmailAndPassword encountered an error: The email address is already in "
            "use by another account.");
  EXPECT_TRUE(shown("Canvas/Register screen"));
  EXPECT_EQ(field(kRegister + "User name").text(), "Anne");
  EXPECT_FALSE(auth().currentUser());
}

TEST_F(LoginOnlineTest, TheResetButtonAnswersBeforeTheService) {
  loadOnlineMenu();
  // Capturing starts after the menu has loaded, so only lines logged from here on count.
  LogCapture log;
  field(kLogin + "Email").setText("anne@example.org");
  answersArrive = false;
  click(kLogin + "Forgot");
  // The alert appears while the answer is still held back, so it tells nothing about the outcome.
  // The log line is what marks the service's reply.
  EXPECT_EQ(alert(), "Check Your Email!");
  EXPECT_FALSE(log.contains("Password reset email sent successfully."));
  answersArrive = true;
  wait(0.1f);
  EXPECT_TRUE(log.contains("Password reset email sent successfully."));
}

TEST_F(LoginOnlineTest, ARememberedUserOpensOnTheArmiesScreen) {
  auth().signInAnonymously();
  settle();
  // The id is taken before the menu loads, to compare with what the menu itself puts into the
  // prefs and the login component.
  const std::string id = auth().currentUser()->userId;
  loadOnlineMenu();
  EXPECT_TRUE(shown(kArmies)) << "at once, without any press";
  EXPECT_FALSE(shown("Canvas/Login screen"));
  EXPECT_EQ(prefs().getString(keys::kUserId), id);
  EXPECT_EQ(login().user->userId, id);
}

}  // namespace

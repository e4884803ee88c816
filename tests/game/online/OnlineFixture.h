#pragma once
// The menu fixture's set-up (components, in-memory prefs, fixed frames that drain the main-thread
// queue, the input feed) with the online components and the embedded online services kept in
// memory, for the online menu scene from assets.

#include <memory>
#include <string>

#include "game/online/GetArmysPublished.h"
#include "game/online/LoadOnlineArmy.h"
#include "game/online/LoginOnline.h"
#include "game/online/NameGenerator.h"
#include "game/online/OnlineComponents.h"
#include "platform/core/Log.h"
#include "platform/services/OnlineServices.h"
#include "platform/ui/InputField.h"
#include "tests/game/menu/MenuFixture.h"

namespace online_test {

/// The longest army name NameGenerator can make: the long form with a title, both suffixes, the
/// longest entry of every table and a four-digit year (for the length limits of the stores).
inline std::string longestGeneratedName() {
  auto longest = [](const auto& table) {
    std::string best;
    for (const char* entry : table) {
      if (std::string(entry).size() > best.size()) best = entry;
    }
    return best;
  };
  using N = game::NameGenerator;
  return longest(N::titleNameSyllables) + longest(N::firstNameSyllables) +
         longest(N::firstNameSuffixes) + longest(N::lastNameSyllables) +
         longest(N::lastNameSuffixes) + longest(N::prepositionNameSylables) +
         longest(N::landNameSyllables) + longest(N::landNameSuffixes) + "2020";
}

using namespace platform;
namespace keys = game::StoreKeys;

class OnlineFixture : public menu_test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    game::registerOnlineComponents();
    MainThreadQueue::instance().clear();
    OnlineServices::configure({});
    game::NameGenerator::reset();
    game::LoadOnlineArmy::reset();
  }
  void TearDown() override {
    MenuFixture::TearDown();
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
    game::NameGenerator::reset();
    game::LoadOnlineArmy::reset();
  }

  AuthService& auth() { return OnlineServices::auth(); }
  CollectionReference armys() { return OnlineServices::documents().collection("armys"); }

  void loadOnlineMenu() {
    scene.reset();
    scene = SceneFile::loadScene("OnlineMenu");
    frame();
  }
  /// Runs the queue without a scene (services used directly by a test).
  static void settle() {
    for (int i = 0; i < 3; ++i)
      MainThreadQueue::instance().drain();
  }

  bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
  std::string alert() { return textOf("Canvas/Alert"); }
  ui::InputField& field(const std::string& path) {
    return *object(path).getComponent<ui::InputField>();
  }
  game::LoginOnline& login() { return *scene->findObjectOfType<game::LoginOnline>(); }
  game::GetArmysPublished& armies() { return *scene->findObjectOfType<game::GetArmysPublished>(); }

  /// Clicks a field and types into it.
  void typeInto(const std::string& path, const std::string& typed) {
    click(path);
    feed.type(typed);
    frame();
  }

  /// Another player's account writes these fields and his "uid" into his own document; back to
  /// nobody signed in afterwards. Returns his account id.
  std::string publishAs(FieldMap fields) {
    auth().signOut();
    settle();
    Task<AuthUser> other = auth().signInAnonymously();
    settle();
    const std::string id = other.result().userId;
    fields.emplace("uid", id);
    armys().document(id).setMerge(fields);
    auth().signOut();
    settle();
    return id;
  }
};

}  // namespace online_test

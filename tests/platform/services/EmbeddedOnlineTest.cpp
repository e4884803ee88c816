// The embedded online services: the sign-in kinds and their refusals, answers that arrive between
// frames, the session kept in the data folder, and the army documents' write rules and queries.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services/EmbeddedOnline.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/OnlineServices.h"

using namespace platform;

namespace {

// A data folder of the test's own, removed at the end.
struct DataFolder {
  DataFolder() {
    path = std::filesystem::temp_directory_path() /
           ("ironfield-online-" + std::to_string(::getpid()) + "-" + randomId());
    std::filesystem::create_directories(path);
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

class EmbeddedOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThreadQueue::instance().clear(); }
  void TearDown() override {
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
  }
  // Services of a data folder (empty: in memory), as a fresh start of the game makes them.
  void open(const std::filesystem::path& dataDir = {}) {
    OnlineConfig config;
    config.dataDir = dataDir;
    OnlineServices::configure(config);
  }
  AuthService& auth() { return OnlineServices::auth(); }
  DocumentStore& docs() { return OnlineServices::documents(); }
  // Runs what is queued for the main thread, as the frame loop does between frames.
  static void betweenFrames() {
    for (int i = 0; i < 3; ++i)
      MainThreadQueue::instance().drain();
  }
  template <class T>
  Task<T> finished(Task<T> task) {
    betweenFrames();
    EXPECT_TRUE(task.isCompleted());
    return task;
  }
  std::string signInAnonymously() {
    Task<AuthUser> task = finished(auth().signInAnonymously());
    return task.result().userId;
  }
  CollectionReference armys() { return docs().collection("armys"); }
  FieldMap read(const std::string& id) {
    return finished(armys().document(id).getSnapshot()).result().fields;
  }
};

TEST_F(EmbeddedOnlineTest, EachSignInKindChangesTheUserBetweenFramesAndTellsTheListeners) {
  open();
  int changes = 0;
  auth().addStateChangedListener([&] { ++changes; });

  Task<AuthUser> guest = auth().signInAnonymously();
  EXPECT_FALSE(auth().currentUser()) << "the user changes between frames, not inside the call";
  int continued = 0;
  guest.continueWithOnMainThread([&](const Task<AuthUser>& t) {
    ++continued;
    EXPECT_TRUE(auth().currentUser()) << "the new user is current when the continuation runs";
    EXPECT_EQ(t.result().userId, auth().currentUser()->userId);
  });
  EXPECT_EQ(continued, 0);
  betweenFrames();
  EXPECT_EQ(continued, 1);
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(auth().currentUser());
  EXPECT_TRUE(auth().currentUser()->anonymous);
  EXPECT_EQ(auth().currentUser()->userId.size(), 20u);

  Task<AuthUser> registered =
      finished(auth().createUserWithEmailAndPassword(" Anne@Example.org ", "longenough"));
  ASSERT_FALSE(registered.isFaulted()) << registered.errorMessage();
  EXPECT_EQ(auth().currentUser()->email, "anne@example.org");
  EXPECT_FALSE(auth().currentUser()->anonymous);
  const std::string anneId = auth().currentUser()->userId;
  EXPECT_NE(anneId, guest.result().userId);

  finished(auth().updateUserProfile("Anne"));
  EXPECT_EQ(auth().currentUser()->displayName, "Anne");

  auth().signOut();
  betweenFrames();
  EXPECT_FALSE(auth().currentUser());
  Task<AuthUser> again =
      finished(auth().signInWithEmailAndPassword("anne@example.org", "longenough"));
  ASSERT_FALSE(again.isFaulted()) << again.errorMessage();
  EXPECT_EQ(auth().currentUser()->userId, anneId);
  EXPECT_EQ(auth().currentUser()->displayName, "Anne") << "the display name stays with the account";
  EXPECT_EQ(changes, 5);  // guest, Anne, her new name, signed out, Anne again
}

TEST_F(EmbeddedOnlineTest, RefusedRequestsFailWithTheServiceTextAndChangeNoUser) {
  open();
  finished(auth().createUserWithEmailAndPassword("taken@example.org", "longenough"));
  auth().signOut();
  betweenFrames();
  struct Case {
    const char* what;
    std::function<Task<AuthUser>()> request;
    const char* message;
  };
  const Case cases[] = {
      {"register without a dotted domain",
       [&] { return auth().createUserWithEmailAndPassword("anne@example", "longenough"); },
       "The email address is badly formatted."},
      {"register with a short password",
       [&] { return auth().createUserWithEmailAndPassword("anne@example.org", "short"); },
       "The password must be at least 8 characters long."},
      {"register a taken address",
       [&] { return auth().createUserWithEmailAndPassword("TAKEN@example.org", "longenough"); },
       "The email address is already in use by another account."},
      {"sign in with a wrong password",
       [&] { return auth().signInWithEmailAndPassword("taken@example.org", "wrongpass1"); },
       "The email or the password is wrong."},
      {"sign in with an unknown address",
       [&] { return auth().signInWithEmailAndPassword("nobody@example.org", "longenough"); },
       "The email or the password is wrong."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Task<AuthUser> task = finished(c.request());
    EXPECT_TRUE(task.isFaulted());
    EXPECT_FALSE(task.isCanceled());
    EXPECT_EQ(task.errorMessage(), c.message);
    EXPECT_FALSE(auth().currentUser());
  }
  EXPECT_TRUE(finished(auth().updateUserProfile("Nobody")).isFaulted()) << "nobody signed in";
  EXPECT_FALSE(finished(auth().sendPasswordResetEmail("taken@example.org")).isFaulted());
  EXPECT_FALSE(finished(auth().sendPasswordResetEmail("nobody@example.org")).isFaulted())
      << "the answer does not tell which addresses have accounts";

  // A display name is counted in characters: 128 of two bytes each fit, 129 do not.
  signInAnonymously();
  std::string name;
  for (int i = 0; i < 128; ++i)
    name += "\xC3\xA9";
  EXPECT_FALSE(finished(auth().updateUserProfile(name)).isFaulted());
  EXPECT_EQ(auth().currentUser()->displayName, name);
  EXPECT_TRUE(finished(auth().updateUserProfile(name + "e")).isFaulted());
  EXPECT_EQ(auth().currentUser()->displayName, name);
}

TEST_F(EmbeddedOnlineTest, TheSessionOutlivesARestartInAFileOnlyThePlayerReadsUntilSignOut) {
  DataFolder folder;
  open(folder.path);
  finished(auth().createUserWithEmailAndPassword("anne@example.org", "my secret pass"));
  const std::string id = auth().currentUser()->userId;
  const std::filesystem::path file = folder.path / OnlineServices::kSessionFile;

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("my secret pass"), std::string::npos) << entry.path();
  }

  open(folder.path);  // the game starts again
  ASSERT_TRUE(auth().currentUser()) << "still signed in";
  EXPECT_EQ(auth().currentUser()->userId, id);

  auth().signOut();
  betweenFrames();
  EXPECT_FALSE(std::filesystem::exists(file));
  open(folder.path);
  EXPECT_FALSE(auth().currentUser());

  // A kept session that is not valid any more (a damaged file) signs nobody in.
  std::ofstream(file) << "{not json";
  open(folder.path);
  EXPECT_FALSE(auth().currentUser());
}

TEST_F(EmbeddedOnlineTest, PlayersWriteTheirOwnDocumentAndOnlyRaiseOthersDefenseCounts) {
  open();
  const std::string owner = signInAnonymously();
  armys().document(owner).setMerge({{"ArmyName", std::string("Anne")},
                                    {"ArmyLevel", intField(25)},
                                    {"DefeseWin", intField(2)},
                                    {"ArmyArray", intArrayField({-1, 3, -1})}});
  armys().document(owner).setMerge({{"userGems", intField(40)}});
  FieldMap stored = read(owner);
  EXPECT_EQ(fieldText(stored.at("ArmyName")), "Anne") << "a merge write keeps the other fields";
  EXPECT_EQ(fieldInt(stored.at("userGems")), 40);
  EXPECT_EQ(fieldList(stored.at("ArmyArray")), (std::vector<std::int64_t>{-1, 3, -1}));

  auth().signOut();
  betweenFrames();
  signInAnonymously();  // another player
  struct Case {
    const char* what;
    FieldMap write;
    bool accepted;
  };
  const Case cases[] = {
      // what                                write                                 accepted
      {"one more defense win", {{"DefeseWin", intField(3)}}, true},
      {"two more at once", {{"DefeseWin", intField(5)}}, false},
      {"a first loss on an absent count", {{"DefeseLost", intField(1)}}, true},
      {"a negative count", {{"DefeseLost", intField(-1)}}, false},
      {"the army itself", {{"ArmyArray", intArrayField({0, 0, 0})}}, false},
      {"a result with another field",
       {{"DefeseLost", intField(2)}, {"userGems", intField(0)}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldMap before = read(owner);
    armys().document(owner).setMerge(c.write);
    const FieldMap after = read(owner);
    if (c.accepted) {
      for (const auto& [name, value] : c.write)
        EXPECT_EQ(after.at(name), value) << name;
    } else {
      EXPECT_EQ(after, before) << "a refused write changes nothing";
    }
  }
}

TEST_F(EmbeddedOnlineTest, FieldsAreCheckedAndReadsNeedASignedInPlayer) {
  open();
  EXPECT_TRUE(finished(armys().document("x").getSnapshot()).isFaulted());
  EXPECT_TRUE(finished(armys().whereAtLeast("ArmyLevel", 0, 30)).isFaulted());
  const std::string me = signInAnonymously();
  const FieldMap refused[] = {
      {{"Unknown", intField(1)}},
      {{"ArmyLevel", std::string("25")}},
      {{"ArmyName", std::string(129, 'a')}},
      {{"ArmyArray", intArrayField(std::vector<int>(145, -1))}},
      {{"userGems", intField(std::int64_t{1} << 31)}},
  };
  for (const FieldMap& write : refused) {
    armys().document(me).setMerge(write);
    EXPECT_FALSE(finished(armys().document(me).getSnapshot()).result().exists);
  }
  armys().document(me).setMerge({{"ArmyArray", intArrayField(std::vector<int>(144, -1))}});
  EXPECT_TRUE(finished(armys().document(me).getSnapshot()).result().exists);
  const DocumentSnapshot absent = finished(armys().document("nobody").getSnapshot()).result();
  EXPECT_FALSE(absent.exists);
  EXPECT_FALSE(absent.toDictionary());
}

TEST_F(EmbeddedOnlineTest, TheQueryReturnsArmiesAtLeastTheBoundUpToTheLimit) {
  open();
  std::vector<std::string> ids;
  for (int level : {1, 10, 20, 30, 40}) {
    auth().signOut();
    betweenFrames();
    ids.push_back(signInAnonymously());
    armys().document(ids.back()).setMerge({{"ArmyLevel", intField(level)}});
  }
  // A document without the field (only the menu's sync so far) is never returned.
  armys().document(ids.back()).setMerge({{"userGems", intField(5)}});
  auth().signOut();
  betweenFrames();
  const std::string fresh = signInAnonymously();
  armys().document(fresh).setMerge({{"userGems", intField(5)}});

  const QuerySnapshot all = finished(armys().whereAtLeast("ArmyLevel", 10, 30)).result();
  std::vector<int> levels;
  for (const DocumentSnapshot& doc : all.documents)
    levels.push_back(fieldInt(doc.fields.at("ArmyLevel")));
  std::sort(levels.begin(), levels.end());
  EXPECT_EQ(levels, (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(finished(armys().whereAtLeast("ArmyLevel", 10, 2)).result().documents.size(), 2u);
  EXPECT_TRUE(finished(armys().whereAtLeast("ArmyName", 0, 30)).isFaulted())
      << "only int fields can be bounded";
}

TEST(FieldValueTest, ValuesReadAsIntsThroughTheirText) {
  struct Case {
    FieldValue value;
    int asInt;
    std::string text;
  };
  const Case cases[] = {
      {intField(42), 42, "42"},
      {std::string(" 4"), 4, " 4"},
      {std::string("+120"), 120, "+120"},
      {std::string("Army LvL. 5"), 0, "Army LvL. 5"},
      {intField(std::int64_t{1} << 40), 0, "1099511627776"},
      {intArrayField({1, -1}), 0, "[1, -1]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldInt(c.value), c.asInt) << c.text;
    EXPECT_EQ(fieldText(c.value), c.text);
  }
}

}  // namespace

// Army documents over HTTP: merge writes, fresh ids, field checks, who may write what, and the
// "field >= bound" query.

#include <set>

#include "ServerFixture.h"

namespace server_test {
namespace {

using nlohmann::json;

using ArmysTest = ServerFixture;

// A player's own army has the account id as its document id, so armyPath(owner.id) names the one
// document that belongs to that player from the start. The id goes into the path unescaped.
std::string armyPath(const std::string& id) {
  return "/v1/armys/" + id;
}

// The opening GET proves that a new account has no document yet, so the first PATCH has to create
// it. The second PATCH shares only "userGems" with the first: 30 becomes 45, "userLevels" stays 7
// and the new fields are added beside them.
TEST_P(ArmysTest, MergeWriteCreatesThenKeepsOtherFields) {
  auto& server = start();
  Player owner = server.anonymous();
  EXPECT_EQ(server.call("GET", armyPath(owner.id), std::nullopt, owner.token).body["error"]["code"],
            "not_found");

  Reply created = server.call("PATCH", armyPath(owner.id),
                              json{{"userLevels", 7}, {"userGems", 30}}, owner.token);
  ASSERT_EQ(created.status, 200) << created.body;
  // 144 entries is the longest list accepted; FieldValuesAreChecked has 145 refused. The single 2
  // at index 41 among the -1 entries would show a list that came back shifted or reordered.
  std::vector<int> army(144, -1);
  army[41] = 2;
  Reply merged = server.call(
      "PATCH", armyPath(owner.id),
      json{{"ArmyName", "Iron Wolves"}, {"ArmyArray", army}, {"userGems", 45}, {"uid", owner.id}},
      owner.token);
  ASSERT_EQ(merged.status, 200);
  // The whole body is compared, so a lost field, an extra one or a filled-in default fails the
  // test. Key order doesn't matter to a json object comparison.
  json expected = {{"id", owner.id},
                   {"fields",
                    {{"userLevels", 7},
                     {"userGems", 45},
                     {"ArmyName", "Iron Wolves"},
                     {"ArmyArray", army},
                     {"uid", owner.id}}}};
  EXPECT_EQ(merged.body, expected);
  // Another player reads it as it is.
  Player reader = server.anonymous();
  EXPECT_EQ(server.call("GET", armyPath(owner.id), std::nullopt, reader.token).body, expected);
}

// POST accepts an empty object and picks the id itself. The id must differ both from the previous
// one and from the creator's account id, so a POST never lands on the player's own document.
TEST_P(ArmysTest, CreateGivesAFreshIdOwnedByTheCreator) {
  auto& server = start();
  Player creator = server.anonymous();
  Player other = server.anonymous();
  Reply first = server.call("POST", "/v1/armys", json{{"ArmyLevel", 3}}, creator.token);
  Reply second = server.call("POST", "/v1/armys", json::object(), creator.token);
  ASSERT_EQ(first.status, 201);
  ASSERT_EQ(second.status, 201);
  std::string id = first.body["id"];
  EXPECT_EQ(id.size(), 20u);
  EXPECT_NE(id, second.body["id"]);
  EXPECT_NE(id, creator.id);
  EXPECT_EQ(first.body["fields"], json({{"ArmyLevel", 3}}));

  EXPECT_EQ(server.call("PATCH", armyPath(id), json{{"ArmyName", "Mine"}}, creator.token).status,
            200);
  // The refused player can still read the document, and that read must show "Mine": the 403 left
  // the stored name as it was.
  EXPECT_EQ(server.call("PATCH", armyPath(id), json{{"ArmyName", "Yours"}}, other.token).status,
            403);
  EXPECT_EQ(server.call("GET", armyPath(id), std::nullopt, other.token).body["fields"]["ArmyName"],
            "Mine");
}

TEST_P(ArmysTest, FieldValuesAreChecked) {
  auto& server = start();
  Player owner = server.anonymous();
  std::string path = armyPath(owner.id);
  // Each body goes to both PATCH and POST, but the error code is compared for PATCH only; POST
  // just has to answer 400.
  struct Case {
    json body;
    const char* code;
  };
  // The size cases lie one past a limit: 2147483648 and -2147483649 just leave the signed 32-bit
  // range, 129 characters follow an allowed 128, and 145 entries an allowed 144. Field names are
  // case-sensitive, hence "armylevel". The last two bodies are no objects at all, so they get
  // "bad_request" instead of a field error.
  const Case refused[] = {
      // body, error code
      {{{"Nope", 1}}, "invalid_field"},
      {{{"armylevel", 1}}, "invalid_field"},
      {{{"ArmyLevel", "5"}}, "invalid_field"},
      {{{"ArmyLevel", 1.5}}, "invalid_field"},
      {{{"ArmyLevel", 2147483648LL}}, "invalid_field"},
      {{{"ArmyLevel", -2147483649LL}}, "invalid_field"},
      {{{"ArmyLevel", nullptr}}, "invalid_field"},
      {{{"ArmyLevel", true}}, "invalid_field"},
      {{{"ArmyName", 5}}, "invalid_field"},
      {{{"ArmyName", std::string(129, 'x')}}, "invalid_field"},
      {{{"uid", std::string(129, 'x')}}, "invalid_field"},
      {{{"ArmyArray", json::array({1, "2"})}}, "invalid_field"},
      {{{"ArmyArray", std::vector<int>(145, -1)}}, "invalid_field"},
      {{{"TroopsLevels", 3}}, "invalid_field"},
      {{{"TroopsLevels", json::array({json::array({1})})}}, "invalid_field"},
      {json::array({1, 2}), "bad_request"},
      {"text", "bad_request"},
  };
  for (const auto& c : refused) {
    Reply reply = server.call("PATCH", path, c.body, owner.token);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body["error"]["code"], c.code) << c.body;
    EXPECT_EQ(server.call("POST", "/v1/armys", c.body, owner.token).status, 400) << c.body;
  }
  // Nothing refused was stored, not even a document.
  EXPECT_EQ(server.call("GET", path, std::nullopt, owner.token).status, 404);

  // The largest values of each kind fit.
  std::string name;
  // The name ends up 384 bytes long but 128 characters, so its acceptance shows that the limit
  // counts characters and not bytes.
  for (int i = 0; i < 128; ++i)
    name += "\xE2\x9A\x94";  // 128 three-byte characters
  // The smallest integer needs the LL suffix, because 2147483648 doesn't fit an int before the
  // minus is applied. An empty list is a valid value too.
  json largest = {{"ArmyLevel", 2147483647},
                  {"userGems", -2147483648LL},
                  {"ArmyName", name},
                  {"ArmyArray", std::vector<int>(144, -1)},
                  {"TroopsLevels", json::array()}};
  Reply stored = server.call("PATCH", path, largest, owner.token);
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(server.call("GET", path, std::nullopt, owner.token).body["fields"], largest);
}

// Who may write which field of a player's document: the owner any field; another player only the
// defense counts; nobody without a valid session.
TEST_P(ArmysTest, WriteRuleMatrix) {
  auto& server = start();
  Player owner = server.anonymous();
  Player other = server.anonymous();
  // Both tokens come from real sessions that then end, one by expiry and one by sign-out, so their
  // 401 answers depend on the state of the session and not on an unknown token.
  Player expired = server.anonymous();
  expire(expired.token);
  Player revoked = server.anonymous();
  ASSERT_EQ(server.call("DELETE", "/v1/sessions/current", std::nullopt, revoked.token).status, 204);

  std::string path = armyPath(owner.id);
  // The loop below takes its fields from this object, so a field added here is tried by every
  // caller. The type of the seeded value decides which replacement is written.
  json seed = {{"ArmyName", "Seed"}, {"ArmyLevel", 10},        {"DefeseWin", 2},
               {"DefeseLost", 5},    {"ArmyAtkCell", 40},      {"ArmyDefCell", 90},
               {"uid", owner.id},    {"TroopsLevels", {1, 2}}, {"ArmyArray", {-1, 0}},
               {"userLevels", 3},    {"userGems", 50},         {"atkPotions", 1},
               {"defPotions", 2}};
  ASSERT_EQ(server.call("PATCH", path, seed, owner.token).status, 200);

  struct Caller {
    const char* name;
    std::string token;
    bool owns;
    bool signedIn;
  };
  const Caller callers[] = {
      {"owner", owner.token, true, true},
      {"other player", other.token, false, true},
      {"no token", "", false, false},
      {"expired token", expired.token, false, false},
      {"revoked token", revoked.token, false, false},
  };
  for (const auto& caller : callers) {
    for (const auto& [field, seeded] : seed.items()) {
      // Read again before each write, because earlier writes moved the values. "DefeseWin" starts
      // at 2 and the owner makes it 3, so the other player must write 4; one above the seed would
      // be 3 again and would show no change.
      json before = server.call("GET", path, std::nullopt, owner.token).body["fields"];
      // A value the rule for others allows where it applies: one above the stored count.
      json value = seeded.is_number()   ? json(before[field].get<int>() + 1)
                   : seeded.is_string() ? json("New")
                                        : json({7, 7, 7});
      bool defenseCount = field == "DefeseWin" || field == "DefeseLost";
      // A missing or dead session gives 401 before ownership counts, even for the defense counts.
      // 403 is left for a signed-in player who writes another field of someone else's document.
      int expected = !caller.signedIn ? 401 : (caller.owns || defenseCount) ? 200 : 403;
      Reply reply = server.call("PATCH", path, json{{field, value}}, caller.token);
      EXPECT_EQ(reply.status, expected) << caller.name << " writes " << field;
      json after = server.call("GET", path, std::nullopt, owner.token).body["fields"];
      // Only an accepted write updates the expected fields. The comparison after this block
      // therefore proves both that a 200 changed this one field and that a refusal changed
      // nothing.
      if (expected == 200) {
        before[field] = value;
        EXPECT_EQ(reply.body["fields"], before) << caller.name << " writes " << field;
      }
      EXPECT_EQ(after, before) << caller.name << " writes " << field;
    }
  }
}

TEST_P(ArmysTest, OthersRaiseDefenseCountsByAtMostOne) {
  auto& server = start();
  Player owner = server.anonymous();
  Player attacker = server.anonymous();
  std::string path = armyPath(owner.id);
  ASSERT_EQ(
      server.call("PATCH", path, json{{"DefeseLost", 3}, {"ArmyName", "A"}}, owner.token).status,
      200);
  struct Step {
    json write;
    int status;
    int lostAfter;
  };
  // The steps depend on their order, as each starts from the count the last one left. From 3,
  // writing 5 is two too many; after 4 is stored the same 5 passes. Repeating or lowering a count
  // is allowed, but not below zero. A mixed write is refused as a whole: "DefeseWin" is still
  // absent and counts as 0, so 2 is refused and "DefeseLost" stays 0 as well.
  const Step steps[] = {
      // write by the attacker, status, "DefeseLost" after it
      {{{"DefeseLost", 5}}, 403, 3},
      {{{"DefeseLost", -1}}, 403, 3},
      {{{"DefeseLost", 4}}, 200, 4},
      {{{"DefeseLost", 5}}, 200, 5},
      {{{"DefeseLost", 5}}, 200, 5},
      {{{"DefeseLost", 0}}, 200, 0},
      {{{"DefeseLost", 1}, {"ArmyName", "B"}}, 403, 0},
      {{{"DefeseLost", 1}, {"DefeseWin", 2}}, 403, 0},
      {{{"DefeseLost", 1}, {"DefeseWin", 1}}, 200, 1},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(server.call("PATCH", path, step.write, attacker.token).status, step.status)
        << step.write;
    json fields = server.call("GET", path, std::nullopt, owner.token).body["fields"];
    EXPECT_EQ(fields["DefeseLost"], step.lostAfter) << step.write;
    EXPECT_EQ(fields["ArmyName"], "A");
  }
  // An absent document counts as zero: one defense can be reported, not two.
  Player fresh = server.anonymous();
  EXPECT_EQ(server.call("PATCH", armyPath(fresh.id), json{{"DefeseWin", 2}}, attacker.token).status,
            403);
  Reply first = server.call("PATCH", armyPath(fresh.id), json{{"DefeseWin", 1}}, attacker.token);
  EXPECT_EQ(first.status, 200);
  // The new document holds just the reported count, with no defaults for the other fields.
  EXPECT_EQ(first.body["fields"], json({{"DefeseWin", 1}}));
  // The document stays its owner's.
  EXPECT_EQ(server.call("PATCH", armyPath(fresh.id), json{{"ArmyName", "F"}}, fresh.token).status,
            200);
}

TEST_P(ArmysTest, QueryReturnsDocumentsAtOrAboveTheBound) {
  auto& server = start();
  Player player = server.anonymous();
  // The two numbers run in opposite directions: level 1 has 9 wins and level 10 has none. A query
  // on "DefeseWin" from 8 up must thus find levels 1 and 2, which a filter on the wrong field
  // would not.
  for (int level = 1; level <= 10; ++level)
    ASSERT_EQ(server
                  .call("POST", "/v1/armys", json{{"ArmyLevel", level}, {"DefeseWin", 10 - level}},
                        player.token)
                  .status,
              201);
  // This document has no "ArmyLevel", so it must stay out of level queries: even the lowest
  // possible bound finds 10 documents, not 11.
  ASSERT_EQ(server.call("POST", "/v1/armys", json{{"ArmyName", "no level"}}, player.token).status,
            201);

  // Returns the levels a query finds. The multiset ignores the order of the answer but keeps
  // duplicates visible, and each document must equal what a GET of its id returns.
  auto levels = [&](const std::string& query) {
    Reply reply = server.call("GET", "/v1/armys?" + query, std::nullopt, player.token);
    EXPECT_EQ(reply.status, 200) << query;
    std::multiset<int> found;
    for (const auto& document : reply.body["documents"]) {
      EXPECT_EQ(server.call("GET", armyPath(document["id"]), std::nullopt, player.token).body,
                document);
      found.insert(document["fields"]["ArmyLevel"].get<int>());
    }
    return found;
  };
  EXPECT_EQ(levels("field=ArmyLevel&min=5"), std::multiset<int>({5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(levels("field=ArmyLevel&min=11"), std::multiset<int>());
  EXPECT_EQ(levels("field=ArmyLevel&min=-2147483648").size(), 10u);
  EXPECT_EQ(levels("field=DefeseWin&min=8"), std::multiset<int>({1, 2}));
  // The test leaves open which two matches a limit keeps; they only have to meet the bound.
  auto limited = levels("field=ArmyLevel&min=3&limit=2");
  EXPECT_EQ(limited.size(), 2u);
  for (int level : limited)
    EXPECT_GE(level, 3);

  struct Case {
    const char* query;
    const char* code;
  };
  // "ArmyName" is a real field but holds text, so it can't be compared with a bound and is refused
  // like an unknown one. A missing or unreadable number is "bad_request"; "5x" shows that trailing
  // characters spoil it.
  const Case refused[] = {
      // query string, error code
      {"field=ArmyName&min=1", "invalid_field"},
      {"field=Nope&min=1", "invalid_field"},
      {"min=1", "bad_request"},
      {"field=ArmyLevel", "bad_request"},
      {"field=ArmyLevel&min=x", "bad_request"},
      {"field=ArmyLevel&min=2147483648", "bad_request"},
      {"field=ArmyLevel&min=1&limit=0", "bad_request"},
      {"field=ArmyLevel&min=1&limit=101", "bad_request"},
      {"field=ArmyLevel&min=1&limit=5x", "bad_request"},
  };
  for (const auto& c : refused) {
    Reply reply =
        server.call("GET", std::string("/v1/armys?") + c.query, std::nullopt, player.token);
    EXPECT_EQ(reply.status, 400) << c.query;
    EXPECT_EQ(reply.body["error"]["code"], c.code) << c.query;
  }
  EXPECT_EQ(server.call("GET", "/v1/armys?field=ArmyLevel&min=1").status, 401);
}

IRONFIELD_SERVER_BACKENDS(ArmysTest);

}  // namespace
}  // namespace server_test

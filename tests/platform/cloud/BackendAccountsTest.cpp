/*
 * Exercises the account side of the backend service, from sign-in and linking to user data,
 * currency, support messages and what reaches the log. Tests send requests through the fixture's
 * helpers and read back status, error code and JSON; each runs on SQLite and on Postgres. A
 * sign-in yields a session token, which later calls carry to say whose account they act on. The
 * clock is the fixture's now_ in milliseconds, moved forward to pass session lives, hourly limits
 * and the reuse of row counts. The support limits have their own fixture with small values, so a
 * few messages reach them.
 */
#include "platform/cloud/server/BackendService.h"

#include <boost/json.hpp>

#include "platform/cloud/db/Database.h"
#include "platform/cloud/server/Crypto.h"
#include "platform/engine/core/Debug.h"
#include "platform/net/SignedToken.h"
#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

using BackendAccounts = BackendFixture;

// Asks for each section the sign-in test reads. The user data part names its keys, so a key
// outside this list would not show whether it was stored.
const json::object kFullInfo{{"userDataKeys", json::array{"descPoints", "customAvatar", "unlocked_avatars"}},
                             {"titleData", true},
                             {"accountInfo", true},
                             {"balances", true},
                             {"profile", true},
                             {"statistics", json::array{"Leaderboard"}}};

// Signs in twice with one device id: the first answer shows what a new account starts with, the
// second that writes made in between come back in the combined data.
TEST_P(BackendAccounts, GuestSignInCreatesThenFindsTheAccountWithCombinedData) {
  Reply first = Post("/v1/login/android", {{"androidId", "dev1_Game_Guest"}, {"infoRequest", kFullInfo}});
  ASSERT_EQ(first.status, 200) << json::serialize(first.body);
  EXPECT_TRUE(first["newlyCreated"].as_bool());
  const std::string player(first["playerId"].as_string());
  const json::object& info = first["info"].as_object();
  EXPECT_EQ(info.at("accountInfo").at("androidDeviceId").as_string(), "dev1_Game_Guest");
  // An identity the account lacks is left out of the answer, not sent as an empty string.
  EXPECT_FALSE(info.at("accountInfo").as_object().contains("facebookId"));
  EXPECT_EQ(info.at("balances").at("GO").as_int64(), 1000);
  EXPECT_EQ(info.at("profile").at("displayName").as_string(), "");
  EXPECT_TRUE(info.at("userData").as_object().empty());
  EXPECT_TRUE(info.at("statistics").as_array().empty());
  EXPECT_EQ(info.at("titleData").at("motd").as_string(), "Bem-vindo ao Truco!");

  const std::string token(first["sessionToken"].as_string());
  // 43 characters of 6 bits carry 258 bits, so 32 bytes fit without padding.
  EXPECT_EQ(token.size(), 43u);  // 256 bits, base64url
  // No permission is sent here; the second sign-in expects "public", which makes that the default
  // for user data.
  ASSERT_EQ(Post("/v1/user-data/update", {{"data", {{"customAvatar", "2"}}}}, token).status, 200);
  ASSERT_EQ(Post("/v1/profile/display-name", {{"displayName", "Jogador42"}}, token).status, 200);
  ASSERT_EQ(Post("/v1/statistics/update", {{"statistics", json::array{{{"name", "Leaderboard"}, {"value", 15}}}}}, token).status, 200);

  Reply again = Post("/v1/login/android", {{"androidId", "dev1_Game_Guest"}, {"infoRequest", kFullInfo}});
  ASSERT_EQ(again.status, 200);
  EXPECT_FALSE(again["newlyCreated"].as_bool());
  EXPECT_EQ(again["playerId"].as_string(), player);
  const json::object& info2 = again["info"].as_object();
  EXPECT_EQ(info2.at("userData").at("customAvatar").at("value").as_string(), "2");
  EXPECT_EQ(info2.at("userData").at("customAvatar").at("permission").as_string(), "public");
  EXPECT_EQ(info2.at("profile").at("displayName").as_string(), "Jogador42");
  EXPECT_EQ(info2.at("statistics").at(0).at("value").as_int64(), 15);
  // Each sign-in opens a session of its own, so a token can't be used as a lasting name for the
  // account.
  EXPECT_NE(again["sessionToken"].as_string(), token);
}

// The rows share one database and their order matters. The AccountNotFound rows must come before
// the row that creates the same identity, and a 200 row must be the first to create its account,
// since newlyCreated is expected there.
TEST_P(BackendAccounts, SignInForEachIdentityKind) {
  struct Case {
    const char* path;
    const char* field;
    std::string credential;
    // Sent as createAccount; false turns an unknown identity into 404 instead of a new account.
    bool create;
    int status;
    const char* code;
  };
  // Token expiries are in seconds while now_ is in milliseconds, so nowS - 1 is a token that ran
  // out one second ago.
  const std::int64_t nowS = now_ / 1000;
  // The refused Facebook rows each break one thing: the signing secret, the kind inside the token,
  // the expiry or the token's form. The largest expiries, INT64_MAX and 2^64 - 1, must be refused
  // too: scaled to milliseconds the first would overflow a signed 64-bit number, and the second
  // doesn't fit one at all.
  const Case cases[] = {
      {"/v1/login/android", "androidId", "new_Game", false, 404, "AccountNotFound"},
      {"/v1/login/android", "androidId", "new_Game", true, 200, ""},
      {"/v1/login/android", "androidId", "bad id with spaces", true, 400, "InvalidRequest"},
      {"/v1/login/facebook", "accessToken", SocialToken("facebook", "fb-1"), false, 404, "AccountNotFound"},
      {"/v1/login/facebook", "accessToken", SocialToken("facebook", "fb-1"), true, 200, ""},
      {"/v1/login/facebook", "accessToken", SocialToken("facebook", "fb-1", 0, "other-secret"), true, 401, "InvalidCredential"},
      {"/v1/login/facebook", "accessToken", SocialToken("google", "fb-1"), true, 401, "InvalidCredential"},
      {"/v1/login/facebook", "accessToken", SocialToken("facebook", "fb-1", nowS - 1), true, 401, "InvalidCredential"},
      {"/v1/login/facebook", "accessToken", "not-a-token", true, 401, "InvalidCredential"},
      // Expiries no provider issues, past what the clock arithmetic holds.
      {"/v1/login/facebook", "accessToken", SocialToken("facebook", "fb-1", INT64_MAX), true, 401, "InvalidCredential"},
      {"/v1/login/facebook", "accessToken",
       net::SignedToken::Sign(R"({"kind":"facebook","sub":"fb-1","exp":18446744073709551615})", kIdentitySecret), true,
       401, "InvalidCredential"},
      {"/v1/login/google", "serverAuthCode", SocialToken("google", "g-1"), true, 200, ""},
      {"/v1/login/google", "serverAuthCode", SocialToken("facebook", "g-1"), true, 401, "InvalidCredential"},
  };
  std::map<std::string, std::string> players;  // path -> first player id
  for (const Case& c : cases) {
    Reply r = Post(c.path, {{c.field, c.credential}, {"createAccount", c.create}});
    EXPECT_EQ(r.status, c.status) << c.path << " " << json::serialize(r.body);
    // A successful row expects an empty code, so one comparison serves both outcomes.
    EXPECT_EQ(r.ErrorCode(), c.code) << c.path;
    if (r.status == 200) {
      EXPECT_TRUE(r["newlyCreated"].as_bool());
      // The same credential again finds the same account.
      Reply again = Post(c.path, {{c.field, c.credential}, {"createAccount", false}});
      // Repeated with createAccount false, so a 200 can come only from the account just made, not
      // from a second one.
      ASSERT_EQ(again.status, 200);
      EXPECT_FALSE(again["newlyCreated"].as_bool());
      EXPECT_EQ(again["playerId"], r["playerId"]);
    }
  }
  // A fresh Facebook token for the same person reaches the same account.
  Reply refreshed = Post("/v1/login/facebook", {{"accessToken", SocialToken("facebook", "fb-1", nowS + 9999)}});
  ASSERT_EQ(refreshed.status, 200);
  EXPECT_FALSE(refreshed["newlyCreated"].as_bool());
}

// Every name is sent for the same account, so an accepted one replaces the last. The profile read
// at the end then shows whether a refused name got through.
TEST_P(BackendAccounts, DisplayNameIsValidated) {
  const std::string token = Guest("names_Game");
  struct Case {
    std::string name;
    bool ok;
  };
  // "Ana" passes and "Jo" fails, so the least length is three; 26 letters are too many. Accented
  // Latin letters, a hyphen and a single inner space are allowed, while a leading or a double
  // space is not. The Japanese name has 4 characters in 12 bytes, lengths other accepted names
  // reach, so it is its script that is refused.
  const Case cases[] = {
      {"Jogador123", true}, {"João Silva", true}, {"Ana", true}, {"Ñandú-Team", true},
      {"Jo", false}, {"", false}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", false}, {" Ana", false}, {"Ana  Maria", false},
      {"Robert'); DROP TABLE accounts;--", false}, {"<script>", false}, {"tab\there", false},
      {"名前です", false},
  };
  for (const Case& c : cases) {
    Reply r = Post("/v1/profile/display-name", {{"displayName", c.name}}, token);
    EXPECT_EQ(r.status, c.ok ? 200 : 400) << c.name;
    if (!c.ok) {
      EXPECT_EQ(r.ErrorCode(), "InvalidDisplayName") << c.name;
      EXPECT_FALSE(r.ErrorMessage().empty());
    }
  }
  Reply profile = Get("/v1/profile", token);
  // This is the last accepted name in the table; the nine refused ones after it left it in place.
  EXPECT_EQ(profile["displayName"].as_string(), "Ñandú-Team");
}

// Alice writes one public and one private key, then Bob tries to read and change them. The account
// a call acts on comes from its token; a playerId in the body matters for reads only.
TEST_P(BackendAccounts, OthersSeePublicDataOnlyAndTokensActOnTheirOwnAccount) {
  std::string alice, bob;
  const std::string aliceToken = Guest("alice_Game", &alice);
  const std::string bobToken = Guest("bob_Game", &bob);
  ASSERT_EQ(Post("/v1/user-data/update", {{"data", {{"customAvatar", "7"}}}, {"permission", "public"}}, aliceToken).status, 200);
  ASSERT_EQ(Post("/v1/user-data/update", {{"data", {{"secret", "s3"}}}, {"permission", "private"}}, aliceToken).status, 200);

  Reply seen = Post("/v1/user-data/get", {{"playerId", alice}}, bobToken);
  ASSERT_EQ(seen.status, 200);
  EXPECT_EQ(seen["data"].at("customAvatar").at("value").as_string(), "7");
  EXPECT_FALSE(seen["data"].as_object().contains("secret"));
  // Naming the private key outright gives an empty result and no value, just as leaving the keys
  // out hides it.
  Reply asked = Post("/v1/user-data/get", {{"playerId", alice}, {"keys", json::array{"secret"}}}, bobToken);
  EXPECT_TRUE(asked["data"].as_object().empty());
  // Without a playerId the read is of the caller's own data, private keys included.
  Reply own = Post("/v1/user-data/get", {{"keys", json::array{"secret"}}}, aliceToken);
  EXPECT_EQ(own["data"].at("secret").at("value").as_string(), "s3");

  // Writes and spending always land on the caller's own account.
  ASSERT_EQ(Post("/v1/user-data/update", {{"playerId", alice}, {"data", {{"customAvatar", "1"}}}}, bobToken).status, 200);
  // Bob's update named Alice's id but went to his own data, so hers still reads 7.
  EXPECT_EQ(Post("/v1/user-data/get", {{"playerId", alice}}, bobToken)["data"].at("customAvatar").at("value").as_string(), "7");
  // The same holds for coins: both start with 1000, and the 100 comes off Bob's balance, leaving
  // him 900.
  ASSERT_EQ(Post("/v1/currency/subtract", {{"currency", "GO"}, {"amount", 100}, {"playerId", alice}}, bobToken).status, 200);
  EXPECT_EQ(Get("/v1/currency", aliceToken)["balances"].at("GO").as_int64(), 1000);
  EXPECT_EQ(Get("/v1/currency", bobToken)["balances"].at("GO").as_int64(), 900);

  Reply other = Get("/v1/profile?playerId=" + alice, bobToken);
  ASSERT_EQ(other.status, 200);
  // The language is withheld when the profile belongs to someone else.
  EXPECT_FALSE(other.body.as_object().contains("language"));

  // A missing token and an unrecognised one get different codes; a session that has run out shares
  // the code of the unrecognised one.
  EXPECT_EQ(Get("/v1/currency").ErrorCode(), "NotAuthenticated");
  EXPECT_EQ(Get("/v1/currency", "forged-token").ErrorCode(), "SessionExpired");
  now_ += 25LL * 3600 * 1000;  // sessions last a day
  EXPECT_EQ(Get("/v1/currency", aliceToken).ErrorCode(), "SessionExpired");
}

// Follows two accounts as devices and a Facebook identity move between them. Each step builds on
// the links left by the one before, so the order can't be changed freely.
TEST_P(BackendAccounts, LinkingDevicesAndSocialIdentities) {
  std::string guest, other;
  const std::string guestToken = Guest("d1_Game_Guest", &guest);
  const std::string otherToken = Guest("d2_Game", &other);

  // No forced move: refused with the number the game matches on.
  Reply refused = Post("/v1/link/android", {{"androidId", "d2_Game"}}, guestToken);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused["error"].at("number").as_int64(), 1119);

  // Linking a device makes it the account's device; a forced link moves it.
  ASSERT_EQ(Post("/v1/link/android", {{"androidId", "d1_Game"}, {"force", true}}, guestToken).status, 200);
  // The guest account now holds two devices, d1_Game_Guest and d1_Game, and reports the one linked
  // last.
  Reply info = Post("/v1/info", {{"infoRequest", {{"accountInfo", true}}}}, guestToken);
  EXPECT_EQ(info["accountInfo"].at("androidDeviceId").as_string(), "d1_Game");
  ASSERT_EQ(Post("/v1/link/android", {{"androidId", "d1_Game"}, {"force", true}}, otherToken).status, 200);
  // With d1_Game moved away, the guest account falls back to the device it first signed in with.
  EXPECT_EQ(Post("/v1/info", {{"infoRequest", {{"accountInfo", true}}}}, guestToken)["accountInfo"].at("androidDeviceId").as_string(),
            "d1_Game_Guest");

  // A Facebook identity held by another account moves with force.
  const std::string fb = SocialToken("facebook", "fb-77");
  // Force is harmless on an identity nobody holds yet; the link simply succeeds.
  ASSERT_EQ(Post("/v1/link/facebook", {{"accessToken", fb}, {"force", true}}, otherToken).status, 200);
  EXPECT_EQ(Post("/v1/link/facebook", {{"accessToken", fb}}, guestToken).ErrorCode(), "IdentityAlreadyLinked");
  ASSERT_EQ(Post("/v1/link/facebook", {{"accessToken", fb}, {"force", true}}, guestToken).status, 200);
  // A sign-in with the moved identity must now lead to the guest account, which shows that the
  // link really changed hands.
  Reply signIn = Post("/v1/login/facebook", {{"accessToken", fb}, {"infoRequest", {{"profile", true}}}});
  EXPECT_EQ(signIn["playerId"].as_string(), guest);
  EXPECT_EQ(Post("/v1/link/google", {{"serverAuthCode", "forged"}}, guestToken).ErrorCode(), "InvalidCredential");

  // Unlinking removes the device linked last, but never the account's only
  // way in; an account without a device says 1014.
  ASSERT_EQ(Post("/v1/unlink/android", json::object{}, otherToken).status, 200);  // d1_Game
  // Only d2_Game is left here: d1_Game has just been unlinked and the Facebook identity went to
  // the guest account. Removing it too would lock the player out.
  EXPECT_EQ(Post("/v1/unlink/android", json::object{}, otherToken).ErrorCode(), "LastIdentity");
  EXPECT_EQ(Post("/v1/info", {{"infoRequest", {{"accountInfo", true}}}}, otherToken)["accountInfo"].at("androidDeviceId").as_string(),
            "d2_Game");
  // This account has a Google identity and no device, so there is nothing to unlink, which is a
  // different answer from LastIdentity.
  Reply social = Post("/v1/login/google", {{"serverAuthCode", SocialToken("google", "g-5")}});
  Reply none = Post("/v1/unlink/android", json::object{}, std::string(social["sessionToken"].as_string()));
  EXPECT_EQ(none["error"].at("number").as_int64(), 1014);
}

// Sends each bad request from one signed-in account, then checks that the account's data and coins
// are as they were.
TEST_P(BackendAccounts, BadInputIsRefusedClearlyAndChangesNothing) {
  std::string player;
  const std::string token = Guest("bad_Game", &player);
  struct Case {
    // The body is raw text and not a JSON object, since several rows need input that a serializer
    // could not produce.
    std::string method, path, body;
    int status;
    const char* code;
  };
  // Some rows pin the order of checks: 70000 letters are not JSON either, yet the size is
  // reported. "\xC3" opens a two-byte UTF-8 sequence that never ends, so the text is invalid.
  // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit amount, and must be refused, not
  // wrapped to -1. The percent-escaped profile id decodes to ' OR 1=1, so ids in the address are
  // checked like those in a body.
  const Case cases[] = {
      {"POST", "/v1/user-data/update", "{\"data\":", 400, "InvalidJson"},
      {"POST", "/v1/user-data/update", "[1,2]", 400, "InvalidJson"},
      {"POST", "/v1/profile/display-name", "{\"displayName\":\"bad\xC3\"}", 400, "InvalidJson"},
      {"POST", "/v1/user-data/update", std::string(70000, 'x'), 413, "BodyTooLarge"},
      {"POST", "/v1/user-data/update", R"({"data":{"a'; DELETE FROM user_data;--":"x"}})", 400, "InvalidKey"},
      {"POST", "/v1/user-data/update", R"({"data":{"ok":5}})", 400, "InvalidRequest"},
      {"POST", "/v1/user-data/update", R"({"data":{"k":")" + std::string(5000, 'v') + R"("}})", 400, "ValueTooLarge"},
      {"POST", "/v1/user-data/get", R"({"playerId":"' OR '1'='1"})", 400, "InvalidRequest"},
      {"POST", "/v1/currency/add", R"({"currency":"GO","amount":"100"})", 400, "InvalidRequest"},
      {"POST", "/v1/currency/add", R"({"currency":"GO'--","amount":1})", 404, "CurrencyNotFound"},
      {"POST", "/v1/currency/add", R"({"currency":"GO","amount":18446744073709551615})", 400, "AmountOutOfRange"},
      {"POST", "/v1/events", R"({"name":"x; rm -rf /"})", 400, "InvalidRequest"},
      {"POST", "/v1/nope", "{}", 404, "UnknownRoute"},
      {"GET", "/v1/../etc/passwd", "", 404, "UnknownRoute"},
      {"DELETE", "/v1/currency", "", 405, "MethodNotAllowed"},
      {"GET", "/v1/profile?playerId=%27%20OR%201%3D1", "", 400, "InvalidRequest"},
  };
  for (const Case& c : cases) {
    // The valid token matters: without it these requests could be refused for lacking a session
    // and the intended check would go untested.
    Reply r = Send(c.method, c.path, c.body, token);
    EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 60);
    EXPECT_EQ(r.ErrorCode(), c.code) << c.path << " " << c.body.substr(0, 60);
    EXPECT_FALSE(r.ErrorMessage().empty());
  }
  // Still answering, nothing changed.
  EXPECT_EQ(Get("/health").status, 200);
  EXPECT_TRUE(Post("/v1/user-data/get", json::object{}, token)["data"].as_object().empty());
  // Still the starting 1000, so none of the refused currency rows credited anything.
  EXPECT_EQ(Get("/v1/currency", token)["balances"].at("GO").as_int64(), 1000);
  // A hostile-looking value is stored as plain text.
  const std::string hostile = "'); DROP TABLE accounts; --";
  ASSERT_EQ(Post("/v1/user-data/update", {{"data", {{"note", hostile}}}}, token).status, 200);
  EXPECT_EQ(Post("/v1/user-data/get", json::object{}, token)["data"].at("note").at("value").as_string(), hostile);
  // Finding the same player again shows that the accounts table outlived the stored text.
  EXPECT_EQ(Post("/v1/login/android", {{"androidId", "bad_Game"}})["playerId"].as_string(), player);
}

// Sends support messages as a form without a session and as JSON with one, then reads them back
// with the operator's key.
TEST_P(BackendAccounts, SupportMessagesAreStoredAndListedForTheOperator) {
  const std::string token = Guest("help_Game");
  // In a form "+" stands for a space and %C3%A1 for the two UTF-8 bytes of "á", so the stored text
  // must come out as "Ana Maria" and "Olá!".
  Reply form = Send("POST", "/v1/support", "action=sendemail&name=Ana+Maria&email=a%40b.c&message=Ol%C3%A1%21", "",
                    "application/x-www-form-urlencoded");
  ASSERT_EQ(form.status, 200) << json::serialize(form.body);
  ASSERT_EQ(Post("/v1/support", {{"action", "sendemail"}, {"login", "ana"}, {"message", "Travou"}}, token).status, 200);
  // The message field is required; the action alone is not enough.
  EXPECT_EQ(Post("/v1/support", {{"action", "sendemail"}}).ErrorCode(), "InvalidRequest");
  // Form fields are decoded by the service itself, so it checks their text.
  EXPECT_EQ(Send("POST", "/v1/support", "message=Ol%C3", "", "application/x-www-form-urlencoded").ErrorCode(),
            "InvalidRequest");

  EXPECT_EQ(Get("/v1/operator/support-messages").status, 403);
  // A player's valid session is refused just like no key at all.
  EXPECT_EQ(Get("/v1/operator/support-messages", token).status, 403);
  Reply list = Get("/v1/operator/support-messages", kOperatorKey);
  ASSERT_EQ(list.status, 200);
  const json::array& messages = list["messages"].as_array();
  // Two messages, so the two refused ones were not stored.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].at("fields").at("name").as_string(), "Ana Maria");
  EXPECT_EQ(messages[0].at("fields").at("message").as_string(), "Olá!");
  // A message sent without a session is kept with an empty player id; the one sent with a session
  // carries its account.
  EXPECT_EQ(messages[0].at("playerId").as_string(), "");
  EXPECT_NE(messages[1].at("playerId").as_string(), "");
}

// Lowers the support limits so that a handful of messages reaches each of them: 3 an hour from one
// address, 2 an hour from one account, 600 bytes in the whole mailbox and 100 bytes in one field.
class BackendSupportLimits : public BackendFixture {
  void Configure(BackendOptions& o) override {
    o.support.perAddressPerHour = 3;
    o.support.perAccountPerHour = 2;
    o.support.maxTotalBytes = 600;
    o.maxSupportFieldBytes = 100;
  }

 protected:
  // Builds the request by hand because the hourly limit counts by remoteAddress, which each call
  // must be able to choose. An empty token sends no authorization header, so the message counts as
  // anonymous.
  Reply Message(const std::string& text, const std::string& token = "", const std::string& address = "10.0.0.1") {
    net::HttpRequest request;
    request.method = "POST";
    request.target = "/v1/support";
    request.body = json::serialize(json::object{{"message", text}});
    request.remoteAddress = address;
    request.headers["content-type"] = "application/json";
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    const net::HttpResponse response = service_->Handle(request);
    return {response.status, json::parse(response.body)};
  }
};

// Reaches the limits one after another, varying address and account so that just the intended
// limit can refuse, then shows how reading frees the mailbox.
TEST_P(BackendSupportLimits, SpamIsRefusedPastTheHourlyLimitsAndTheMailboxKeepsItsOldestUnread) {
  // One byte over the field limit. The refusal doesn't use up the hourly quota, since three more
  // from the same address still pass.
  EXPECT_EQ(Message(std::string(101, 'x')).ErrorCode(), "ValueTooLarge");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Message("hello " + std::to_string(i)).status, 200) << i;
  Reply limited = Message("one more");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.ErrorCode(), "TooManyRequests");
  EXPECT_NE(limited.ErrorMessage().find("try again"), std::string::npos);

  // The account's own limit holds whatever address it writes from.
  const std::string token = Guest("chatty_Game");
  // A new address each time keeps the address count at one, so the refusal of the third comes from
  // the account's limit of 2.
  EXPECT_EQ(Message("a", token, "10.0.0.2").status, 200);
  EXPECT_EQ(Message("b", token, "10.0.0.3").status, 200);
  EXPECT_EQ(Message("c", token, "10.0.0.4").ErrorCode(), "TooManyRequests");

  // An hour later the address may write again, until the mailbox is full.
  now_ += 3600 * 1000 + 1;
  int accepted = 0;
  Reply full;
  // Each message has an address of its own, so what stops the loop is the 600 bytes. At 90 letters
  // each, six make 540 and a seventh would pass it, even before counting what is already stored,
  // so 20 rounds are ample.
  for (int i = 0; i < 20; ++i) {
    full = Message(std::string(90, 'y'), "", "10.1.0." + std::to_string(i));
    if (full.status != 200) break;
    ++accepted;
  }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.ErrorCode(), "SupportMailboxFull");
  Reply list = Get("/v1/operator/support-messages", kOperatorKey);
  const json::array& kept = list["messages"].as_array();
  // The five from before are "hello 0" to "hello 2", "a" and "b". How many more fit depends on how
  // bytes are counted, so the test uses the number it saw accepted.
  ASSERT_EQ(kept.size(), static_cast<size_t>(5 + accepted));
  EXPECT_EQ(kept[0].at("fields").at("message").as_string(), "hello 0") << "the oldest unread are kept";

  // Once read, messages give way to new ones.
  EXPECT_EQ(Post("/v1/operator/support-messages/read", {{"upTo", 1}}).status, 403);
  // upTo includes the id it names: the fifth message's id marks exactly five.
  Reply read = Post("/v1/operator/support-messages/read", {{"upTo", kept[4].at("id").as_int64()}}, kOperatorKey);
  ASSERT_EQ(read.status, 200) << json::serialize(read.body);
  EXPECT_EQ(read["marked"].as_int64(), 5);
  EXPECT_EQ(Message("after reading", "", "10.2.0.1").status, 200);
  Reply after = Get("/v1/operator/support-messages", kOperatorKey);
  // The list holds the accepted long messages, still unread, plus the new one; the five that were
  // read have gone.
  ASSERT_EQ(after["messages"].as_array().size(), static_cast<size_t>(accepted + 1));
  EXPECT_FALSE(after["messages"].at(0).at("read").as_bool());
}

// Checks the room ticket's contents, the service clock and that events need a session.
TEST_P(BackendAccounts, RoomTicketsAndClockAndEvents) {
  std::string player;
  const std::string token = Guest("room_Game", &player);
  ASSERT_EQ(Post("/v1/profile/display-name", {{"displayName", "Mesa Boa"}}, token).status, 200);
  Reply ticket = Post("/v1/rooms/ticket", json::object{}, token);
  ASSERT_EQ(ticket.status, 200);
  // The ticket is signed with the secret shared with the rooms side, so it is checked here with
  // that key and no call to the service.
  auto payload = net::SignedToken::Verify(std::string(ticket["ticket"].as_string()), kRoomsSecret);
  ASSERT_TRUE(payload);
  json::value p = json::parse(*payload);
  EXPECT_EQ(p.at("sub").as_string(), player);
  EXPECT_EQ(p.at("name").as_string(), "Mesa Boa");
  // The expiry is in seconds, so now_ is divided by 1000 before comparing.
  EXPECT_GT(p.at("exp").to_number<std::int64_t>(), now_ / 1000);

  Reply time = Get("/v1/time");
  EXPECT_EQ(time["time"].as_string(), "2026-12-23T12:00:00Z");
  EXPECT_EQ(Post("/v1/events", {{"name", "login"}, {"body", {{"type", "Guest"}}}}, token).status, 200);
  EXPECT_EQ(Post("/v1/events", {{"name", "login"}}).status, 401);
}

// Request counters are live, while the account and session counts may be a few seconds old; the
// test tells the two apart by moving the clock.
TEST_P(BackendAccounts, StatsCountRequestsAndTakeRowCountsAtMostEveryFewSeconds) {
  // Guest returns the session token, so this holds a token and not an account id; the last check
  // uses it as one.
  const std::string player = Guest("stats_1");
  EXPECT_EQ(Get("/v1/nope").status, 404);
  Reply first = Get("/v1/stats", kOperatorKey);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first["accounts"].to_number<std::int64_t>(), 1);
  EXPECT_EQ(first["activeSessions"].to_number<std::int64_t>(), 1);
  // The sign-in and the unknown route make two requests, the latter a client error. The stats call
  // doesn't count itself.
  EXPECT_EQ(first["requests"].to_number<std::int64_t>(), 2);
  EXPECT_EQ(first["clientErrors"].to_number<std::int64_t>(), 1);

  // The open endpoint must not turn a flood of calls into a flood of table scans.
  Guest("stats_2");
  now_ += 4000;
  Reply cached = Get("/v1/stats", kOperatorKey);
  EXPECT_EQ(cached["accounts"].to_number<std::int64_t>(), 1);
  // The first stats call and the second sign-in bring the two to four, while the account count is
  // still the old one.
  EXPECT_EQ(cached["requests"].to_number<std::int64_t>(), 4);  // request counters stay live
  // Now 5000 ms have passed since the rows were counted, so they are counted afresh and the second
  // account appears.
  now_ += 1000;
  EXPECT_EQ(Get("/v1/stats", kOperatorKey)["accounts"].to_number<std::int64_t>(), 2);
  // The counts are the operator's: no key, or a player's session, is refused.
  EXPECT_EQ(Get("/v1/stats").status, 403);
  EXPECT_EQ(Get("/v1/stats", player).status, 403);
}

// Passes tokens, credentials, the operator's key and a private value through the service, then
// searches the log and the sessions table for them.
TEST_P(BackendAccounts, SecretsAreNeitherLoggedNorStoredInTheClear) {
  // Must exist before the first sign-in, or the lines that handle the new token would be missed.
  engine::LogCapture log;  // sees every level, verbose request lines included
  const std::string token = Guest("logs_Game");
  const std::string facebook = SocialToken("facebook", "fb-logs");
  Reply social = Post("/v1/login/facebook", {{"accessToken", facebook}});
  ASSERT_EQ(social.status, 200);
  const std::string socialToken(social["sessionToken"].as_string());
  // A refused credential must stay out of the log as well, and errors are where one is easily
  // printed.
  EXPECT_EQ(Post("/v1/login/google", {{"serverAuthCode", facebook}}).status, 401);
  ASSERT_EQ(Post("/v1/user-data/update", {{"data", {{"note", "private-note-value"}}}, {"permission", "private"}}, token).status, 200);
  // The wrong token contains the real one, so logging the refused value would show up in the
  // search below.
  EXPECT_EQ(Get("/v1/currency", token + "x").status, 401);
  EXPECT_EQ(Get("/v1/operator/support-messages", kOperatorKey).status, 200);
  EXPECT_EQ(Get("/v1/operator/support-messages", std::string(kOperatorKey) + "x").status, 403);
  // Guards against a pass on an empty log, where the search would have nothing to look at.
  ASSERT_GE(log.Lines().size(), 6u);
  const std::string secrets[] = {token, socialToken, facebook, kIdentitySecret, kOperatorKey, "private-note-value"};
  for (const std::string& line : log.Lines()) {
    for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }

  // The database keeps a session's hash, never the token itself.
  std::string error;
  // A second connection to the same database, to see the rows as stored and not as the service
  // presents them.
  std::unique_ptr<Database> db = Database::Create(databaseUrl_, tempDir_, &error);
  ASSERT_TRUE(db && db->Open(&error)) << error;
  auto sessionsWith = [&](const std::string& value) {
    // Starts at -1 so that a read that never ran can't be taken for "no rows".
    std::int64_t count = -1;
    db->Read([&](SqlSession& s) {
      count = s.Exec("SELECT COUNT(*) FROM sessions WHERE token_hash = $1", {value}).rows.at(0).Int(0);
    });
    return count;
  };
  EXPECT_EQ(sessionsWith(token), 0);
  // The hash is found once, which also proves that the zero above is not due to a query that
  // matches nothing.
  EXPECT_EQ(sessionsWith(Crypto::Sha256Hex(token)), 1);
  db->Close();
}

// Each test of both suites runs once per engine, so the two databases must give the same answers.
INSTANTIATE_TEST_SUITE_P(Engines, BackendSupportLimits, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, BackendAccounts, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace cloud::testing

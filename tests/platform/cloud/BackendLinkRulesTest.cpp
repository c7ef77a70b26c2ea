/*
 * Checks which sign-in identities may move between accounts, what a move does to open sessions,
 * and which user data a client may write or others may see. Each test signs players in through the
 * fixture, tries a link or an update, then signs in or reads again to see what really changed,
 * since an error code alone would not prove that nothing moved. Expiry is reached by moving the
 * fixture's clock. The tests run on both database engines.
 */
#include "platform/cloud/server/BackendService.h"

#include <boost/json.hpp>

#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

using BackendLinkRules = BackendFixture;

std::string TokenOf(const Reply& r) { return std::string(r["sessionToken"].as_string()); }

TEST_P(BackendLinkRules, NoForcedLinkTakesAnotherAccountsWayIn) {
  std::string victim;
  const std::string victimToken = Guest("d1_Game_Guest", &victim);
  const std::string attacker = Guest("d9_Game_Guest");

  // Another device's guest identity: refused even forced, and the device
  // still signs into its own account.
  Reply taken = Post("/v1/link/android", {{"androidId", "d1_Game_Guest"}, {"force", true}}, attacker);
  EXPECT_EQ(taken.ErrorCode(), "DeviceIdentityTaken");
  EXPECT_EQ(taken.status, 409);
  // A plain sign-in with the device must still reach its first account, so the refused link left
  // the identity where it was.
  EXPECT_EQ(Post("/v1/login/android", {{"androidId", "d1_Game_Guest"}})["playerId"].as_string(), victim);

  // A Facebook account that is its account's only way in stays; the answer
  // says how to reach that account instead.
  const std::string fb = SocialToken("facebook", "fb-only");
  Reply owner = Post("/v1/login/facebook", {{"accessToken", fb}});
  const std::string ownerId(owner["playerId"].as_string());
  Reply moved = Post("/v1/link/facebook", {{"accessToken", fb}, {"force", true}}, victimToken);
  EXPECT_EQ(moved.ErrorCode(), "IdentityIsOnlySignIn");
  EXPECT_NE(moved.ErrorMessage().find("switch"), std::string::npos);
  // The refusal must also leave the Facebook identity with its owner, who would otherwise have no
  // way back in.
  EXPECT_EQ(Post("/v1/login/facebook", {{"accessToken", fb}})["playerId"].as_string(), ownerId);

  // With another way in (a Google identity) it may move.
  ASSERT_EQ(Post("/v1/link/google", {{"serverAuthCode", SocialToken("google", "g-owner")}}, TokenOf(owner)).status, 200);
  // The same forced request as before now succeeds: the owner can still sign in through Google, so
  // losing Facebook locks nobody out.
  ASSERT_EQ(Post("/v1/link/facebook", {{"accessToken", fb}, {"force", true}}, victimToken).status, 200);
  EXPECT_EQ(Post("/v1/login/facebook", {{"accessToken", fb}})["playerId"].as_string(), victim);
}

TEST_P(BackendLinkRules, MovingTheAccountToANewDeviceEndsTheOtherSessions) {
  const std::string fb = SocialToken("facebook", "fb-mover");
  const std::string oldDevice = TokenOf(Post("/v1/login/facebook", {{"accessToken", fb}}));
  ASSERT_EQ(Post("/v1/link/android", {{"androidId", "old_Game"}, {"force", true}}, oldDevice).status, 200);
  EXPECT_EQ(Get("/v1/currency", oldDevice).status, 200) << "linking its own device keeps the session";

  // A second session of the same account. Both stay valid until the account is tied to another
  // device.
  const std::string newDevice = TokenOf(Post("/v1/login/facebook", {{"accessToken", fb}}));
  EXPECT_EQ(Get("/v1/currency", oldDevice).status, 200) << "signing in alone moves nothing";
  // The account leaves old_Game and is linked to new_Game. The session that asks for the change
  // survives it; the one opened on the old device does not.
  ASSERT_EQ(Post("/v1/unlink/android", json::object{}, newDevice).status, 200);
  ASSERT_EQ(Post("/v1/link/android", {{"androidId", "new_Game"}, {"force", true}}, newDevice).status, 200);

  // The old device is told SessionRevoked, not SessionExpired, so the two ends of a session can be
  // told apart.
  Reply old = Get("/v1/currency", oldDevice);
  EXPECT_EQ(old.ErrorCode(), "SessionRevoked");
  EXPECT_EQ(old.status, 401);
  EXPECT_EQ(Get("/v1/currency", newDevice).status, 200);
  // Linking the same device again ends nothing more.
  const std::string third = TokenOf(Post("/v1/login/facebook", {{"accessToken", fb}}));
  ASSERT_EQ(Post("/v1/link/android", {{"androidId", "new_Game"}, {"force", true}}, newDevice).status, 200);
  // The account is already on new_Game, so forcing the same link again is no move and the newer
  // session stays open.
  EXPECT_EQ(Get("/v1/currency", third).status, 200);

  // Past its expiry a revoked session is swept like any other.
  now_ += 25LL * 3600 * 1000;
  // After 25 hours the answer for the same token changes from SessionRevoked to SessionExpired.
  EXPECT_EQ(Get("/v1/currency", oldDevice).ErrorCode(), "SessionExpired");
}

TEST_P(BackendLinkRules, RewardClocksAreTheServersAndSoundSettingsPrivate) {
  std::string player;
  const std::string token = Guest("d3_Game_Guest", &player);
  // A client may not write this key at all: the update is refused with 403 whatever the value.
  Reply refused = Post("/v1/user-data/update", {{"data", {{"_Diaria_", "2026-12-25T00:00:00Z"}}}}, token);
  EXPECT_EQ(refused.ErrorCode(), "ReadOnlyKey");
  EXPECT_EQ(refused.status, 403);
  ASSERT_EQ(Post("/v1/user-data/update", {{"data", {{"volume", "0.3"}, {"customAvatar", "4"}}}, {"permission", "public"}},
                 token).status, 200);
  const std::string other = Guest("d4_Game_Guest");
  // The update asked for public on both keys, but only customAvatar became so. Another player's
  // read leaves volume out without an error.
  Reply seen = Post("/v1/user-data/get", {{"playerId", player}}, other);
  EXPECT_TRUE(seen["data"].as_object().contains("customAvatar"));
  EXPECT_FALSE(seen["data"].as_object().contains("volume"));
  Reply own = Post("/v1/user-data/get", {{"keys", json::array{"volume"}}}, token);
  EXPECT_EQ(own["data"].at("volume").at("value").as_string(), "0.3");
  // The owner still reads the value and sees that it was stored as private, despite the permission
  // sent with it.
  EXPECT_EQ(own["data"].at("volume").at("permission").as_string(), "private");
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendLinkRules, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace cloud::testing

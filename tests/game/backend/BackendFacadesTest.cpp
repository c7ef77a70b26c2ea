/*
 * Runs the game's backend façades against a real BackendService behind an HTTP server on a
 * loopback port, and checks callbacks, log lines, device values and the account after each step.
 * The first two tests need no server and check plain conversions of errors and login results. In
 * the others a call sends a request and its answer waits in dispatcher_, so a test calls, pumps
 * until a callback or the count of calls in flight says it is done, and only then checks. Login
 * data, inventory and cached prefs are static and shared by all façades, which is why the fixture
 * reconnects and clears the caches for each test. Signing in again is the usual way here to read
 * back what the service holds.
 */
#include "game/backend/BackendManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <filesystem>

#include "game/backend/BackendCurrency.h"
#include "game/backend/BackendInventory.h"
#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendLink.h"
#include "game/backend/BackendMatchRewards.h"
#include "game/backend/BackendPrefs.h"
#include "game/economy/MatchRewards.h"
#include "game/state/Prefs.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/cloud/server/BackendService.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/net/HttpServer.h"
#include "platform/net/SignedToken.h"
#include "tests/platform/engine/core/PumpUntil.h"

namespace truco {
namespace {

// What a failed sign-in may wipe the device for: only the service saying no.
TEST(BackendManager, OnlyARefusalOfTheServiceIsAuthoritative) {
  using cloud::ErrorCode;
  // 429 lies in the same 4xx range as the refusals and still is not authoritative, so the range of
  // the status alone cannot decide.
  const struct {
    const char* name;
    ErrorCode code;
    int status;
    bool authoritative;
  } cases[] = {
      {"no answer or a time-out", ErrorCode::NetworkError, 0, false},
      {"fault on the service's side", ErrorCode::Internal, 500, false},
      {"service unavailable", ErrorCode::ServiceUnavailable, 503, false},
      {"too many requests", ErrorCode::TooManyRequests, 429, false},
      {"malformed sign-in", ErrorCode::InvalidRequest, 400, true},
      {"credential refused", ErrorCode::InvalidCredential, 401, true},
      {"no such account", ErrorCode::AccountNotFound, 404, true},
  };
  for (const auto& c : cases) {
    cloud::ServiceError e;
    e.code = c.code;
    e.httpStatus = c.status;
    EXPECT_EQ(BackendManager::IsAuthoritativeRefusal(e), c.authoritative) << c.name;
  }
}

TEST(ConvertLoginData, MissingPartsGiveEmptyFields) {
  // withProfile, device and facebook are the input; the fields after them are what the conversion
  // must give.
  struct Case {
    const char* name;
    bool withProfile;
    std::string device;
    std::string facebook;
    std::string nickname, url, androidId;
    bool linked;
  };
  const Case cases[] = {
      {"no profile, no device", false, "", "", "", "", "", false},
      {"profile and device", true, "d1_Game", "", "Ana", "https://img/a", "d1_Game", false},
      {"facebook linked", true, "", "fb-9", "Ana", "https://img/a", "", true},
  };
  for (const Case& c : cases) {
    cloud::LoginResult result;
    result.playerId = "ABC";
    result.newlyCreated = true;
    // Only the row with a Facebook id expects linked; a device id alone fills androidId and leaves
    // the account unlinked.
    result.info.accountInfo = cloud::AccountInfoData{"ABC", c.device, c.facebook, ""};
    if (c.withProfile) result.info.profile = cloud::ProfileData{"ABC", "Ana", "https://img/a", "pt", {}};
    result.info.balances["GO"] = 1250;
    result.info.userData["unlocked_avatars"] = {"1_2_3_", true};
    // Only the first number, 15, reaches statsData; the second one is not carried over.
    result.info.statistics = {{"Leaderboard", 15, 2972}};
    engine::LogCapture log;
    const LoginData data = BackendManager::ConvertLoginData(result);
    EXPECT_EQ(data.nickname, c.nickname) << c.name;
    EXPECT_EQ(data.url, c.url) << c.name;
    EXPECT_EQ(data.androidId, c.androidId) << c.name;
    EXPECT_EQ(data.linked, c.linked) << c.name;
    EXPECT_TRUE(data.justCreated);
    EXPECT_EQ(data.backendId, "ABC");
    EXPECT_EQ(data.currency, 1250);
    EXPECT_EQ(data.userData.at("unlocked_avatars"), "1_2_3_");
    // A key the service did not send stays absent instead of becoming an empty entry, so callers
    // can tell the two apart.
    EXPECT_FALSE(data.userData.count("customAvatar"));
    EXPECT_EQ(data.statsData.at("Leaderboard"), 15);
    EXPECT_TRUE(log.Contains("ConvertLoginData nickname=" + c.nickname + " url=" + c.url + " statsData=Leaderboard:15"))
        << c.name;
  }
}

// The façades against a real backend on a loopback port; answers drained here
// as the frame loop would.
class BackendFacades : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Debug::SetThreshold(engine::LogSeverity::Error);
    engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / "backend-facades-test").string();
    // The path is fixed, so accounts left by a run that was cut short would still be there, and
    // tests that expect a new account with 1000 coins would fail. Runs at the same time need
    // different values of TRUCO_TEST_TMP.
    std::filesystem::remove_all(dir_);
    cloud::BackendOptions options;
    options.dataDir = dir_;
    // Without TRUCO_SOURCE_DIR the seed is looked for from the working directory, which must then
    // be the root of the source tree.
    const char* source = std::getenv("TRUCO_SOURCE_DIR");
    options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
    // The same secret signs the tokens of FacebookToken(), so the service accepts those and
    // refuses the "forged" ones.
    options.identitySecret = kIdentitySecret;
    service_ = std::make_unique<cloud::BackendService>(options);
    std::string error;
    ASSERT_TRUE(service_->Start(&error)) << error;
    server_ = std::make_unique<net::HttpServer>();
    server_->SetRequestHandler([this](const net::HttpRequest& r) {
      // The service handles the request before the answer can be swapped. That order is what makes
      // a lost answer differ from a request that never arrived.
      net::HttpResponse answer = service_->Handle(r);
      // An answer lost on the way back: the change was applied, the game hears a failure.
      if (r.target.rfind("/v1/currency/", 0) == 0 && loseAnswers_ > 0) {
        // Each currency request uses up one loss: with 2 set, two answers are replaced and the
        // third goes through.
        --loseAnswers_;
        return net::HttpResponse::Json(503, R"({"error":{"code":"ServiceUnavailable","number":1500,"message":"lost"}})");
      }
      return answer;
    });
    ASSERT_TRUE(server_->Start(&error)) << error;
    // The port is read once the server has started, so connecting comes after Start.
    BackendManager::Connect("http://127.0.0.1:" + std::to_string(server_->Port()), dispatcher_);
    // Static caches outlive a test; an item or a cached failure from the last one would change
    // what this one sends.
    BackendInventory::inventory.clear();
    BackendPrefs::loadedPrefs.clear();
  }

  void TearDown() override {
    // Taken down from the caller inwards: first the client, then the server that passes requests
    // on, then the service that answers them. The null checks cover a SetUp that ended early at a
    // failed assertion.
    BackendManager::Disconnect();
    if (server_) server_->Stop();
    if (service_) service_->Stop();
    std::filesystem::remove_all(dir_);
    engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
  }

  template <class F>
  bool PumpUntil(F done) {
    return engine::testing::PumpUntil(dispatcher_, done);
  }

  // Waits until every call the façades sent has been answered and its
  // callbacks have run. Counted by the client as it sends, so a fast server
  // cannot make it miss a call.
  bool Settle() {
    return PumpUntil([] { return BackendManager::Client()->CallsInFlight() == 0; });
  }

  // Nothing has been sent since the last settle.
  static bool NothingSent() { return BackendManager::Client()->CallsInFlight() == 0; }

  // Fills BackendManager::loginData for the rest of the test, creating the account when the id is
  // new. A failed assertion in here ends only this helper, not the test that called it.
  void SignInGuest(const std::string& id) {
    bool done = false;
    BackendManager::LoginGuest(id, [&] { done = true; }, [&](const std::string& m) { FAIL() << m; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
  }

  // A Facebook token as the identity provider would sign it.
  static std::string FacebookToken(const std::string& subject) {
    // Valid for 600 seconds from now, far longer than a test waits.
    const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count() + 600;
    // The subject is pasted into the JSON as it is, so it must hold no quotes or backslashes.
    return net::SignedToken::Sign(
        R"({"kind":"facebook","sub":")" + subject + R"(","exp":)" + std::to_string(exp) + "}", kIdentitySecret);
  }

  static constexpr const char* kIdentitySecret = "facade-test-identity-secret";
  // Set by the test and counted down in the request handler, which may run on another thread,
  // hence atomic.
  std::atomic<int> loseAnswers_{0};
  std::string dir_;
  std::unique_ptr<cloud::BackendService> service_;
  std::unique_ptr<net::HttpServer> server_;
  engine::Dispatcher dispatcher_;
};

TEST_F(BackendFacades, GuestSignInOnANewDeviceAndWrongCredentials) {
  SignInGuest("dev7_Game_Guest");
  const LoginData& data = BackendManager::loginData;
  EXPECT_TRUE(BackendManager::IsLoggedIn());
  EXPECT_TRUE(data.justCreated);
  EXPECT_FALSE(data.linked);
  EXPECT_EQ(data.androidId, "dev7_Game_Guest");
  // A new account starts with 1000 coins; the sums in the later tests build on this.
  EXPECT_EQ(data.currency, 1000);
  EXPECT_FALSE(data.userData.count("customAvatar"));

  engine::LogCapture log;
  std::optional<std::string> message;
  BackendManager::LoginFacebook("forged-token", nullptr, [&](const std::string& m) { message = m; });
  ASSERT_TRUE(PumpUntil([&] { return message.has_value(); }));
  EXPECT_FALSE(message->empty());
  // The log carries the error's name and number; the wording that follows is left out of the
  // check.
  EXPECT_TRUE(log.Contains("LoginFB Failed error=InvalidCredential (1013): "));
  EXPECT_EQ(BackendManager::loginData.backendId, data.backendId);  // the session is left as it was
}

TEST_F(BackendFacades, ProfileLinkAndEventCallsReportTheirOutcome) {
  SignInGuest("profile7_Game_Guest");
  // Every call is brought to the same two plain callbacks; those that hand over an error message
  // get a small wrapper that drops it, as the message is checked through the log line.
  struct Case {
    const char* name;
    std::function<void(std::function<void()> ok, std::function<void()> failed)> call;
    bool succeeds;
    std::string line;
  };
  // The rows run in this order on one account, and what they leave behind is read after the loop.
  // The refused nickname and avatar come after the accepted ones, so reading back "Jogador42" and
  // the first address also shows that a refusal changes nothing. The "facebook" row makes the link
  // that the last sign-in uses.
  const Case cases[] = {
      {"nickname", [](auto ok, auto failed) { BackendManager::UploadUserNickname("Jogador42", ok, failed); }, true,
       "UpdateUserNickname succeed nickname=Jogador42"},
      {"markup nickname", [](auto ok, auto failed) { BackendManager::UploadUserNickname("<b>oi</b>", ok, failed); },
       false, "UpdateUserNickname failed InvalidDisplayName"},
      {"avatar", [](auto ok, auto failed) { BackendManager::UpdateUserAvatar("https://img.example/a.png", ok, failed); },
       true, "UpdateUserAvatar succeed avatarUrl=https://img.example/a.png"},
      {"script avatar", [](auto ok, auto failed) { BackendManager::UpdateUserAvatar("javascript:alert(1)", ok, failed); },
       false, "UpdateUserAvatar failed InvalidRequest"},
      {"forged google", [](auto ok, auto failed) {
         BackendManager::LinkGoogle("forged", ok, [failed](const std::string&) { failed(); });
       }, false, "LinkGoogle Failed error=InvalidCredential (1013): "},
      {"forged facebook", [](auto ok, auto failed) {
         BackendManager::LinkFacebook("forged", ok, [failed](const std::string&) { failed(); });
       }, false, "Failed to Login With Facebook error=InvalidCredential (1013): "},
      {"facebook", [](auto ok, auto failed) {
         BackendManager::LinkFacebook(FacebookToken("fb-profile7"), ok, [failed](const std::string&) { failed(); });
       }, true, "LinkFB succeed"},
      {"bad device id", [](auto ok, auto failed) {
         BackendManager::LoginGuest("no spaces allowed", ok, [failed](const std::string&) { failed(); });
       }, false, "LoginAsGuest failed error=androidId may only hold"},
      {"forged google sign-in", [](auto ok, auto failed) {
         BackendManager::LoginGoogle("forged", ok, [failed](const std::string&) { failed(); });
       }, false, "LoginGoogle failed error=Invalid credential"},
  };
  for (const Case& c : cases) {
    // A new capture for each row, so a line logged by an earlier row cannot satisfy this one.
    engine::LogCapture log;
    int ok = 0, failed = 0;
    c.call([&] { ++ok; }, [&] { ++failed; });
    // Waits for exactly one answer: should both callbacks run in one go, the sum jumps to 2 and
    // the wait fails.
    ASSERT_TRUE(PumpUntil([&] { return ok + failed == 1; })) << c.name;
    EXPECT_EQ(ok, c.succeeds ? 1 : 0) << c.name;
    EXPECT_TRUE(log.Contains(c.line)) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines().back());
  }

  // The calls without callbacks say it in the log alone.
  engine::LogCapture log;
  // One accepted and one refused value for each call: the single letter "e" is no language, and an
  // event name may not hold spaces.
  BackendManager::UploadLanguage("es");
  BackendManager::UploadLanguage("e");
  BackendManager::Raise("login", {{"type", "Guest"}});
  BackendManager::Raise("no spaces", {});
  // With no callback to wait on, the count of calls in flight tells when all four are answered.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(log.Contains("UploadLanguage succeed result=es"));
  EXPECT_TRUE(log.Contains("UploadLanguage failed error="));
  EXPECT_TRUE(log.Contains("Raise succeed eventName=login"));
  EXPECT_TRUE(log.Contains("Raise failed error=InvalidRequest (1000): "));

  std::optional<std::string> nickname;
  BackendManager::RetrieveUserNickname([&](const std::string& n) { nickname = n; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return nickname.has_value(); }));
  EXPECT_EQ(*nickname, "Jogador42");
  // The linked identity signs in to this account, which now counts as linked.
  const std::string account = BackendManager::loginData.backendId;
  bool signedIn = false;
  // The account is found by the token's subject, so signing a token anew for "fb-profile7" leads
  // back to the same account. Nickname and avatar then come from the service with the login.
  BackendManager::LoginFacebook(FacebookToken("fb-profile7"), [&] { signedIn = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
  EXPECT_EQ(BackendManager::loginData.backendId, account);
  EXPECT_TRUE(BackendManager::loginData.linked);
  EXPECT_FALSE(BackendManager::loginData.justCreated);
  EXPECT_EQ(BackendManager::loginData.nickname, "Jogador42");
  EXPECT_EQ(BackendManager::loginData.url, "https://img.example/a.png");
}

TEST_F(BackendFacades, SignedOutOperationsSendNothing) {
  engine::LogCapture log;
  BackendManager::Raise("login", {{"type", "Guest"}});
  BackendCurrency::AddCurrencyCredits(50);
  BackendPrefs::UploadPrefs("descPoints", 10);
  BackendInventory::RetrieveInventory();
  BackendLeaderboard::UploadLeaderboardScore(5);
  // Signed out, RetrievePrefs runs neither callback, so a caller must not wait on one without
  // checking the sign-in first.
  bool called = false;
  BackendPrefs::RetrievePrefs("customAvatar", [&](const std::string&) { called = true; }, [&] { called = true; });
  EXPECT_TRUE(NothingSent());
  // Draining first gives a callback that was only queued its chance to run; without it the next
  // check would prove little.
  dispatcher_.Drain();
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Contains("Analytics failed client not logged in"));
  EXPECT_TRUE(log.Contains("RetrieveInventory failed client not logged in"));
  EXPECT_TRUE(log.Contains("UploadLeaderboardScore failed client not logged in"));
}

TEST_F(BackendFacades, ACoinChangeWhoseAnswersAreLostIsSentAgainUnderItsIdAndAppliedOnce) {
  SignInGuest("retry7_Game");
  // Two answers are lost and the third attempt gets through.
  loseAnswers_ = 2;
  bool added = false;
  BackendCurrency::AddCurrency(250, "GO", [&] { added = true; });
  ASSERT_TRUE(PumpUntil([&] { return added; }));
  EXPECT_EQ(loseAnswers_.load(), 0) << "sent three times";
  std::optional<cloud::InventoryResult> inventory;
  // Asks the client directly, so the balance is the service's own. 1000 + 250 = 1250; applied on
  // every attempt it would be 1750.
  BackendManager::Client()->GetInventory([&](const cloud::InventoryResult& r) { inventory = r; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return inventory.has_value(); }));
  EXPECT_EQ(inventory->balances.at("GO"), 1250) << "applied once, not three times";

  // Past its attempts a change is given up, with a warning.
  engine::LogCapture log;
  // As many losses as attempts, so the call ends as failed although the service has already
  // handled the change. A logged failure here means "not confirmed", not "not applied".
  loseAnswers_ = 3;
  BackendCurrency::SubtractCurrency(50, "GO");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(log.Contains("ChangeCurrency failed amount=-50"));
}

TEST_F(BackendFacades, CoinsAndPacksFollowTheBackend) {
  SignInGuest("shop7_Game");
  // A change of zero is dropped before anything is sent.
  BackendCurrency::AddCurrencyCredits(0);
  EXPECT_TRUE(NothingSent());

  bool added = false;
  BackendCurrency::AddCurrency(250, "GO", [&] { added = true; });
  ASSERT_TRUE(PumpUntil([&] { return added; }));
  bool bought = false;
  BackendInventory::PurchaseItem("tradiciona01", 500, "GO", [&] { bought = true; },
                                 [](const std::string& m) { FAIL() << m; });
  // The purchase callback and the filled inventory are two separate signs, and both are awaited,
  // since the steps below need the item in the static inventory.
  ASSERT_TRUE(PumpUntil([&] { return bought && !BackendInventory::inventory.empty(); }));
  std::optional<std::string> refused;
  // 1250 - 500 leaves 750 coins, too few for a price of 5000.
  BackendInventory::PurchaseItem("legendary01", 5000, "GO", nullptr, [&](const std::string& m) { refused = m; });
  ASSERT_TRUE(PumpUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(*refused, "Moedas insuficientes.") << "the player reads the code's sentence, not the service's";

  bool fetched = false;
  BackendInventory::RetrieveInventory([&] { fetched = true; });
  ASSERT_TRUE(PumpUntil([&] { return fetched; }));
  // Fetching the inventory also writes the number of packs to the device: one "tradiciona01"
  // counts as 1 under "packnormal".
  EXPECT_EQ(Prefs::GetCurrencyAmount("packnormal"), 1.0f);

  engine::LogCapture log;
  BackendInventory::ConsumeItem("tradiciona01");
  // ConsumeItem is given no callback, so the emptied inventory is the sign that the answer has
  // come.
  ASSERT_TRUE(PumpUntil([&] { return BackendInventory::inventory.empty(); }));
  EXPECT_EQ(Prefs::GetCurrencyAmount("packnormal"), 0.0f);
  EXPECT_EQ(BackendInventory::CountItems(BackendInventory::inventory, "tradiciona01"), 0);
  // The item is looked up in the local inventory first; with none left the call stops there and
  // only logs.
  BackendInventory::ConsumeItem("tradiciona01");
  EXPECT_TRUE(log.Contains("item not found itemid=tradiciona01"));
  EXPECT_TRUE(NothingSent());

  // 1000 + 250 - 500 on the service.
  bool signedIn = false;
  // A new sign-in reads the balance back from the service instead of trusting a sum kept on the
  // device.
  BackendManager::LoginGuest("shop7_Game", [&] { signedIn = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
  EXPECT_EQ(BackendManager::loginData.currency, 750);
}

TEST_F(BackendFacades, PrefsCacheMissingKeysAndSettingsUpload) {
  SignInGuest("prefs7_Game");
  int fails = 0;
  // A key that was never stored is a failure, and that failure is itself cached.
  BackendPrefs::RetrievePrefs("customAvatar", nullptr, [&] { ++fails; });
  ASSERT_TRUE(PumpUntil([&] { return fails == 1; }));
  // Answered inside the call, so the count is right without pumping.
  BackendPrefs::RetrievePrefs("customAvatar", nullptr, [&] { ++fails; });
  EXPECT_EQ(fails, 2);  // from the cache, at once
  EXPECT_TRUE(NothingSent());

  Prefs::SetSoundOn(false);
  Prefs::SetVolume(0.25f);
  BackendPrefs::UploadMySettings();
  ASSERT_TRUE(Settle());
  std::optional<std::string> sound, volume;
  // The last argument forces a read from the service, so these values made the whole way there and
  // back. Settings travel as text: the switch as "False", the volume as "0.25".
  BackendPrefs::RetrievePrefs("SoundOn", [&](const std::string& v) { sound = v; }, nullptr, "", true);
  BackendPrefs::RetrievePrefs("volume", [&](const std::string& v) { volume = v; }, nullptr, "", true);
  ASSERT_TRUE(PumpUntil([&] { return sound && volume; }));
  EXPECT_EQ(*sound, "False");
  EXPECT_EQ(*volume, "0.25");

  // A forced read asks again and replaces the cached failure.
  BackendPrefs::UploadPrefs("customAvatar", 12);
  // The upload must be answered before the read below, or that could still find the key missing.
  ASSERT_TRUE(Settle());
  std::optional<int> avatar;
  BackendPrefs::RetrievePrefs("customAvatar", [&](const std::string& v) { avatar = std::stoi(v); }, nullptr, "", true);
  ASSERT_TRUE(PumpUntil([&] { return avatar.has_value(); }));
  EXPECT_EQ(*avatar, 12);

  std::optional<DateTime> now;
  BackendPrefs::GetTime([&](DateTime t) { now = t; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return now.has_value(); }));
  // Only shows that a time later than the clock's epoch came back; the value itself is not
  // compared.
  EXPECT_GT(now->time_since_epoch().count(), 0);
}

TEST_F(BackendFacades, LeaderboardDataAndOwnPlace) {
  SignInGuest("lb7_Game");
  // Last week's copy on the device.
  Prefs::SetScore(3);
  // Neither old value may survive: with no entry this week the score becomes 0 and the rank -1,
  // which stands for no place. Places count from 0, so the 0 expected further down is the first
  // place.
  Prefs::SetRank(9);
  // Once settled, every call made has been answered, so the service's count is exact.
  std::uint64_t before = service_->Stats().requests;
  BackendLeaderboard::RetrieveMyScore();  // no entry yet this week
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Prefs::GetScore(), 0) << "a new week starts from zero";
  EXPECT_EQ(Prefs::GetRank(), -1);
  EXPECT_EQ(service_->Stats().requests, before + 2);  // and last week's own entry

  // A device that kept an older total uploads it: the week holds one win's worth.
  Prefs::SetScore(40);
  // The answer to an upload corrects the device: 40 is sent, the board takes 5, and 5 is written
  // back over the 40.
  BackendLeaderboard::UploadLeaderboardScore(40);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Prefs::GetScore(), 5) << "the device keeps what the board holds";
  before = service_->Stats().requests;
  BackendLeaderboard::RetrieveMyScore();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Prefs::GetScore(), 5);
  EXPECT_EQ(Prefs::GetRank(), 0);
  EXPECT_EQ(service_->Stats().requests, before + 2);  // and then last week's own entry

  std::shared_ptr<RankingCache> cache;
  BackendLeaderboard::RetrieveLeaderboardData(20, [&](std::shared_ptr<RankingCache> c) { cache = c; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return cache != nullptr; }));
  ASSERT_EQ(cache->currentEntries.size(), 1u);
  EXPECT_TRUE(cache->lastEntries.empty());  // the first week of the board
  EXPECT_GT(cache->version, 0);
  // A reference into the cache, so cache must stay alive while the avatar look-ups are pumped.
  const auto& entry = cache->currentEntries[0];
  EXPECT_EQ(entry->StatValue, 5);
  // No photo address and no "customAvatar": both look-ups end, failed.
  ASSERT_TRUE(PumpUntil([&] { return entry->IsAvatarCached(); }));
  // An ended look-up is not a found picture: IsAvatarCached() is already true for the entry while
  // AllAvatarsCached() still says no.
  EXPECT_FALSE(cache->AllAvatarsCached());
}

TEST_F(BackendFacades, AWonMatchPaysOnTheDeviceAndOnTheAccount) {
  // Built before the sign-in and used on both sides of it, so the seams must look at the login
  // state at each payment and not once at the start.
  const MatchRewards rewards(BackendMatchRewards::Seams());
  rewards.Pay(50, 5);  // signed out: the device alone
  EXPECT_EQ(Prefs::GetCreditos(), 50);
  SignInGuest("win7_Game");
  // Brings the device level with the account's 1000 coins; the 50 paid while signed out exist only
  // on the device and are overwritten.
  Prefs::SetCreditos(BackendManager::loginData.currency);
  Prefs::SetExperience(10);
  Prefs::SetScore(0);
  rewards.Pay(50, 5);
  // Read before anything is pumped, so all three calls still count as open.
  EXPECT_EQ(BackendManager::Client()->CallsInFlight(), 3u);  // coins, score, experience
  ASSERT_TRUE(Settle());

  bool signedIn = false;
  BackendManager::LoginGuest("win7_Game", [&] { signedIn = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
  // 1000 + 50: had the signed-out payment reached the account too, this would be 1100. Experience
  // is uploaded as the new total, 10 + 5 = 15, in text form.
  EXPECT_EQ(BackendManager::loginData.currency, 1050);
  EXPECT_EQ(BackendManager::loginData.userData.at("descPoints"), "15");
  EXPECT_EQ(BackendManager::loginData.statsData.at("Leaderboard"), 5);
}

TEST_F(BackendFacades, DeviceLinkTreatsTheKnownAnswersAsDone) {
  SignInGuest("link7_Game_Guest");
  int linked = 0, failed = 0;
  // The same id is linked twice without waiting in between. The second request finds the link
  // already made, and that answer counts as success too.
  BackendLink::Link("link7_Game", [&] { ++linked; }, [&] { ++failed; });
  BackendLink::Link("link7_Game", [&] { ++linked; }, [&] { ++failed; });
  ASSERT_TRUE(PumpUntil([&] { return linked + failed == 2; }));
  EXPECT_EQ(linked, 2);
  int unlinked = 0;
  BackendLink::Unlink([&] { ++unlinked; }, [&] { ++failed; });
  // failed carries on from the two links; it is still 0 when both succeeded, so the sum reaches 1
  // with the answer to Unlink.
  ASSERT_TRUE(PumpUntil([&] { return unlinked + failed == 1; }));
  EXPECT_EQ(unlinked, 1);
  bool relogged = false;
  // After linking and unlinking, the guest id still signs in and is the one shown in the login
  // data.
  BackendManager::LoginGuest("link7_Game_Guest", [&] { relogged = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return relogged; }));
  EXPECT_EQ(BackendManager::loginData.androidId, "link7_Game_Guest");
}

}  // namespace
}  // namespace truco

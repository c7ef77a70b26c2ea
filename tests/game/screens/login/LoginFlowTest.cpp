/*
 * Runs the login screens in a headless engine against a real backend and identity provider served
 * from this process on a loopback port. Services holds the server side, a Device holds what
 * outlives a restart of the game, and the LoginFlow fixture joins the two: Start builds an engine
 * over a device's store and connects it, SignIn drives one sign-in, and StepUntil advances frames
 * until a condition holds. Tests then check the stored preferences, the screen, the engine's log,
 * the device's analytics file or the backend's database. The connections, the service address and
 * the login data are shared by the whole process, so one device runs at a time, and Start stops
 * the previous one before it connects the next.
 */
#include "game/screens/login/LoginManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/json.hpp>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/backend/AnalyticsManager.h"
#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "game/backend/BackendCurrency.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendMatchRewards.h"
#include "game/backend/BackendPrefs.h"
#include "game/backend/ImageDownloader.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/login/AccountRestore.h"
#include "game/screens/login/GuestPanel.h"
#include "game/screens/GameScreens.h"
#include "game/screens/login/LoginFirstScreen.h"
#include "game/screens/login/LoginRun.h"
#include "game/screens/login/ProfileBlock.h"
#include "game/screens/login/SignInSteps.h"
#include "game/screens/login/SocialErrorText.h"
#include "game/screens/login/UniqueDeviceLinkingPanel.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/cloud/server/BackendService.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/engine/core/FrameTasks.h"
#include "platform/engine/ui/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpServer.h"
#include "platform/net/IoThread.h"
#include "platform/net/SignedToken.h"
#include "game/screens/MessageManager.h"
#include "game/screens/QMTools.h"
#include "tests/platform/engine/core/PumpUntil.h"
#include "platform/social/AccountPrompt.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"
#include "platform/social/IdentityProvider.h"
#include "platform/social/SocialConnection.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {
namespace json = boost::json;

// Shared by the backend, the identity provider and the sign-in code that the two-device test signs
// itself; a code signed with another value would not match what the backend was given.
constexpr const char* kSecret = "login-flow-secret";

// The game services of one machine on a loopback port: the backend and the
// identity provider, as truco-server runs them.
class Services {
 public:
  // Failures here are reported with EXPECT because gtest's ASSERT macros return from the function
  // and cannot be used in a constructor. A backend that did not start therefore shows as a
  // failure, but the rest of the constructor still runs.
  explicit Services(const std::string& dir) : dir_(dir) {
    cloud::BackendOptions options;
    options.dataDir = dir_ + "/server";
    const char* source = std::getenv("TRUCO_SOURCE_DIR");
    // The seed is read from the source tree, or from the working directory when TRUCO_SOURCE_DIR
    // is unset, so a run without that variable has to start at the root of the tree.
    options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
    options.identitySecret = kSecret;
    backend_ = std::make_unique<cloud::BackendService>(options);
    std::string error;
    EXPECT_TRUE(backend_->Start(&error)) << error;
    social::IdentityProviderOptions p;
    p.secret = kSecret;
    provider_ = std::make_unique<social::IdentityProvider>(p);
    // One port serves both services, told apart by the path. The provider's prefix is tested
    // first, so an injected fault never touches it; the fault then applies to paths under
    // /v1/login/ alone, and other backend calls still get real answers.
    server_.SetRequestHandler([this](const net::HttpRequest& r) {
      if (r.target.rfind(social::IdentityProvider::kPathPrefix, 0) == 0) return provider_->Handle(r);
      // The status is read once into a local, so the test and the reply use the same value even if
      // the test thread changes the atomic in between.
      if (const int status = signInFault; status != 0 && r.target.rfind("/v1/login/", 0) == 0)
        return net::HttpResponse::Error(status, status == 429 ? "TooManyRequests" : "Unavailable", "busy");
      return backend_->Handle(r);
    });
    EXPECT_TRUE(server_.Start(&error)) << error;
    // The port is known only once the server has started, so the address is built here and handed
    // to the provider afterwards; the picture links it gives out begin with it.
    url_ = "http://127.0.0.1:" + std::to_string(server_.Port());
    provider_->SetPublicUrl(url_);
  }
  ~Services() {
    // The server goes first because its handler calls into the backend; the other order could let
    // a request reach a backend that has already stopped.
    server_.Stop();
    backend_->Stop();
  }
  const std::string& url() const { return url_; }
  cloud::BackendService& backend() { return *backend_; }
  // Sign-ins answered with this status instead (0: answered by the backend).
  std::atomic<int> signInFault{0};
  // Player events of that name on the backend.
  int Events(const std::string& name) const {
    // Reads the backend's database file through a second, read-only connection while the backend
    // is running. The count stays -1 if the file cannot be opened or the query gives no row, so a
    // failed read differs from zero events.
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2((dir_ + "/server/backend.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events WHERE name = ?", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
    }
    // Closed on both paths, since SQLite may hand back a handle even when opening fails, and that
    // handle must be released too.
    sqlite3_close(db);
    return count;
  }

 private:
  std::string dir_, url_;
  std::unique_ptr<cloud::BackendService> backend_;
  std::unique_ptr<social::IdentityProvider> provider_;
  // Declared last and so destroyed first, before the provider and backend that its handler uses.
  net::HttpServer server_;
};

// One device: its own store, social state and identifier, and a start of
// the game on it as the client makes one.
struct Device {
  // Reported to the game as the device's identifier. The account's stored device name is built
  // from it: "phone7" appears there as "phone7_Game".
  std::string id;
  // Made once for each Device object. Passing the same object to Start again is a restart on the
  // same phone, while a new object is a phone with nothing stored.
  std::string store = ScreenHarness::NewStoreDirectory();
};

// Each test gets its own services and backend data, so accounts made by one test are unknown to
// the next. Start has to come before SignIn and StepUntil, which use the running engine without
// checking that there is one.
class LoginFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    // The process id keeps test processes that run side by side out of each other's data. Whatever
    // an earlier process with the same id left there is removed next, so the backend starts with
    // no accounts.
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / ("login-flow-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    services_ = std::make_unique<Services>(dir_);
    ASSERT_TRUE(ServiceAddress::Set(services_->url()));
  }
  void TearDown() override {
    // The engine and its connections end first, while the server they talk to is still up; only
    // then can the store directories go, and the services after them.
    Stop();
    std::error_code ec;  // a scratch directory left behind fails nothing
    for (const std::string& dir : stores_) std::filesystem::remove_all(dir, ec);
    social::AccountPrompt::Install(nullptr);
    AnalyticsServiceManager::Install(nullptr);
    ServiceAddress::Clear();
    services_.reset();
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts the game on `device`: a fresh engine over its store, connected
  // to the services as the client connects them.
  ScreenHarness& Start(Device& device, const std::string& idpUser = "") {
    // Does nothing on the first call. On later ones it takes down the previous engine, whose
    // dispatcher the process-wide connections were given.
    Stop();
    // A set, because a restarted device brings the same directory again and it needs removing only
    // once.
    stores_.insert(device.store);
    ScreenHarnessOptions o;
    o.storeDirectory = device.store;
    harness_ = std::make_unique<ScreenHarness>(o);
    // The identifier is copied into the lambda, so the panel can ask for it without depending on
    // the Device object still being alive.
    UniqueDeviceLinkingPanel::Instance()->deviceIdentifier = [id = device.id] { return id; };
    auto& dispatcher = harness_->engine().dispatcher();
    BackendManager::Connect(services_->url(), dispatcher);
    social::SocialConnection::Connect(services_->url(), dispatcher, device.store + "/social.json");
    // With a name, the provider's question is answered for that person without a dialog. With
    // none, no prompt is installed and the provider's own dialog appears, which the first-screen
    // test relies on.
    social::AccountPrompt::Install(idpUser.empty() ? nullptr : social::AccountPrompt::Fixed(idpUser));
    analytics::JsonLinesOptions sink;
    sink.path = device.store + "/analytics.jsonl";
    AnalyticsServiceManager::Install(std::make_unique<analytics::JsonLinesAnalytics>(sink));
    return *harness_;
  }
  void Stop() {
    // Makes a second call harmless, so TearDown can call it whether or not the test started a
    // device.
    if (!harness_) return;
    ImageDownloader::Shutdown();
    social::SocialConnection::Disconnect();
    social::FacebookManager::Reset();
    social::GoogleManager::Reset();
    BackendManager::Disconnect();
    // The engine goes last, since the connections closed above were made with its dispatcher.
    harness_.reset();
  }
  LoginRunResult SignIn(LoginMode mode) {
    LoginRunOptions o;
    o.mode = mode;
    return LoginRun::SignIn(harness_->engine(), o);
  }

  // Advances the game in steps of a sixtieth of a second and gives up after `seconds`. With a
  // condition that is never true it simply lets that much game time pass, which the tests use to
  // show that something does not happen.
  bool StepUntil(const std::function<bool()>& done, double seconds = 60) {
    return LoginRun::StepUntil(harness_->engine(), done, seconds, 1.0 / 60);
  }
  // Events of that name in the device's analytics file.
  static int SinkEvents(const Device& device, const std::string& name) {
    // A file that does not exist yet counts as zero events. A line that is not valid JSON makes
    // the parser throw, which fails the test instead of being skipped.
    std::ifstream in(device.store + "/analytics.jsonl");
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      json::value v = json::parse(line);
      if (v.at("kind") == "event" && v.at("name").as_string() == name) ++count;
    }
    return count;
  }

  std::string dir_;
  std::set<std::string> stores_;  // removed once no engine writes there
  std::unique_ptr<Services> services_;
  std::unique_ptr<ScreenHarness> harness_;
};

TEST_F(LoginFlow, GuestFirstStartThenSignsInByItself) {
  Device phone{"phone1"};
  ScreenHarness& h = Start(phone);
  LoginRunResult first = SignIn(LoginMode::Guest);
  ASSERT_TRUE(first.signedIn) << first.error;
  EXPECT_TRUE(first.newlyCreated);
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Guest);
  EXPECT_TRUE(h.log().Contains("Retrieve customAvatar not defined -> new randomAvatar="));
  // The avatar is drawn at random, so the test can only check its range here; the value is kept to
  // compare after the restart.
  const int avatar = Prefs::GetAvatar();
  EXPECT_TRUE(avatar >= 1 && avatar <= 3) << avatar;
  EXPECT_EQ(Prefs::GetCreditos(), 1000) << "the account's balance";
  EXPECT_FALSE(Prefs::GetUsePhotoAvatar()) << "a guest has no photo";
  EXPECT_FALSE(LoginManager::IsShowing());

  // The same Device, so a fresh engine opens the store the first run left. The sign-in must find
  // the same player instead of creating one, and the avatar drawn earlier must not be drawn again.
  Start(phone);
  LoginRunResult again = SignIn(LoginMode::Guest);
  ASSERT_TRUE(again.signedIn) << again.error;
  EXPECT_FALSE(again.newlyCreated);
  EXPECT_EQ(again.player, first.player);
  EXPECT_EQ(Prefs::GetAvatar(), avatar);
}

// The leaderboards and the catalog start with the other fetches; the
// weekly winners are waited for before the "login" event, and a check that
// never ends does not keep the player out of the menu.
TEST_F(LoginFlow, OtherPartsJoinTheStepsAfterASignIn) {
  std::vector<std::string> order;
  Device phone{"phone14"};
  ScreenHarness& h = Start(phone);
  SignInSteps& steps = h.screens()->login.steps;
  steps.AddFetch("leaderboards", [&] { order.push_back("fetch"); });
  steps.AddCheck("weekly winners", [&](std::function<void()> done) {
    order.push_back("check");
    // The answer is held back for two seconds so that the order shows waiting: "check done" can
    // come before "stuck" only if the second check starts after the first has finished.
    engine::ExecuteIn(QMTools::Instance(), 2.f, [&order, done] {
      order.push_back("check done");
      done();
    });
  });
  // Never calls its completion function, so the sign-in can finish only by giving up on this
  // check, which the log confirms below.
  steps.AddCheck("stuck", [&](std::function<void()>) { order.push_back("stuck"); });
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  EXPECT_EQ(order, (std::vector<std::string>{"fetch", "check", "check done", "stuck"}));
  EXPECT_TRUE(h.log().Contains("LoggingAfter check weekly winners done"));
  EXPECT_TRUE(h.log().Contains("LoggingAfter check stuck given up"));
  EXPECT_EQ(SinkEvents(phone, "login"), 1);
  EXPECT_FALSE(LoginManager::IsShowing());
}

TEST_F(LoginFlow, SocialSignInAtTheIdentityProvider) {
  Device phone{"phone2"};
  ScreenHarness& h = Start(phone, "Ana Souza");
  LoginRunResult r = SignIn(LoginMode::Facebook);
  ASSERT_TRUE(r.signedIn) << r.error;
  EXPECT_EQ(r.nickname, "Ana Souza");
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Facebook);
  // rfind with a start position of 0 matches only at the beginning, so this checks that the
  // address starts with the provider's picture path; the rest of the address is left open.
  EXPECT_EQ(Prefs::GetAvatarUrl().rfind(services_->url() + "/idp/v1/pictures/", 0), 0u);
  // The account's photo replaces the avatar in the menu, on a device that never chose it.
  EXPECT_TRUE(Prefs::GetUsePhotoAvatar());
  engine::Object* portrait = h.Find(std::string(ProfileBlock::kProfile) + "/imgPerfil");
  ASSERT_NE(portrait, nullptr);
  const engine::Image* image = portrait->GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  // The sprite's name carries the address it was loaded from, so a placeholder or another
  // account's picture does not pass for this photo.
  auto photoShown = [&] { return image->sprite && image->sprite->name() == "photo:" + Prefs::GetAvatarUrl(); };
  // The download answers in real time, bounded by the downloader's time-out.
  for (int i = 0; i < 400 && !photoShown(); ++i) {
    // Each round runs one frame and then waits up to 25 ms for the network to post something.
    // Stepping game time alone could use up the rounds before the download answers; 400 rounds
    // allow about ten seconds.
    h.Step();
    h.engine().dispatcher().WaitForPost(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(photoShown());
}

TEST_F(LoginFlow, ASignInAndALevelMilestoneAreCountedOnceInTheSinkAndOnTheBackend) {
  Device phone{"phone3"};
  Start(phone);
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  // Two won matches as the match screen pays them: the first passes 49
  // points (level 5) and 3000 coins, the second passes nothing.
  const MatchRewards rewards(BackendMatchRewards::Seams());
  // Three points short of 49 and ten coins short of 3000, so the first payment crosses both marks
  // and the second starts beyond them. An event sent again for a mark already passed would raise a
  // count to 2.
  Prefs::SetExperience(46);
  Prefs::SetCreditos(2990);
  rewards.Pay(50, 5);
  rewards.Pay(50, 5);
  // The events reach the backend through calls still under way; reading its database before they
  // are answered could find too few.
  ASSERT_TRUE(StepUntil([] { return BackendManager::Client()->CallsInFlight() == 0; }));
  EXPECT_EQ(SinkEvents(phone, "login"), 1);
  EXPECT_EQ(SinkEvents(phone, "reach_level_5"), 1);
  EXPECT_EQ(SinkEvents(phone, "reach_level_6"), 0);
  EXPECT_EQ(SinkEvents(phone, "reach_coins_3000"), 1);
  EXPECT_EQ(services_->Events("login"), 1);
  EXPECT_EQ(services_->Events("reach_level_5"), 1);
  EXPECT_EQ(services_->Events("reach_coins_3000"), 1);
  // The sign-up method is how this account signs in.
  std::ifstream in(phone.store + "/analytics.jsonl");
  // Each matching line overwrites the result, so the last value written for the property decides,
  // and a missing property leaves it false.
  bool method = false;
  for (std::string line; std::getline(in, line);) {
    json::value v = json::parse(line);
    if (v.at("kind") == "user_property" && v.at("name") == "sign_up_method") method = v.at("value") == "Guest";
  }
  EXPECT_TRUE(method);
}

// The account's values come back through the readers: one that does not
// parse is logged with its key and read as the default, and the unlocked
// list keeps every number it holds.
TEST_F(LoginFlow, RestoredValuesThatDoNotParseAreLoggedAndReadAsTheDefaults) {
  Device phone{"phone9"};
  Start(phone);
  // Set to something other than zero, so that the check after the restore can tell a kept value
  // from one that was reset.
  Prefs::SetExperience(40);
  LoginData l;
  l.nickname = "Rita";
  l.userData = {{"customAvatar", "2"}, {"volume", "loud"},      {"SoundOn", "false"},
                {"descPoints", "x"},   {"unlocked_avatars", "1_x_57_"}};
  engine::LogCapture log;
  // Called directly, without a sign-in, so the values restored are exactly the ones listed above.
  AccountRestore::Apply(l, LoginMode::Guest);
  EXPECT_EQ(Prefs::GetAvatar(), 2);
  EXPECT_FLOAT_EQ(Prefs::GetVolume(), 0.5f);
  EXPECT_FALSE(Prefs::GetSoundOn());
  EXPECT_EQ(Prefs::GetExperience(), 40);
  EXPECT_TRUE(log.Contains("ReadFloat failed parse key=volume value=loud"));
  EXPECT_TRUE(log.Contains("ReadInt failed parse key=descPoints value=x"));
  EXPECT_TRUE(log.Contains("ToArrayInt failed parse"));
  // Goes through the whole range of ids, not just 1 and 57, so a number wrongly made out of the
  // "x" in "1_x_57_" would show as an extra partner.
  for (int id = 1; id <= Prefs::kMaxUnlockId; ++id) EXPECT_EQ(Prefs::HasUnlockedAvatar(id), id == 1 || id == 57) << id;
}

TEST_F(LoginFlow, LinkingAGuestKeepsTheAccountAndItsCoinsAndPartners) {
  Device phone{"phone4"};
  Start(phone, "Caio Lima");
  LoginRunResult guest = SignIn(LoginMode::Guest);
  ASSERT_TRUE(guest.signedIn) << guest.error;
  // The partners a pack gives are the server's record, not the device's.
  std::vector<int> drawn;
  // The pack is opened from the purchase's success callback, so the request to open it is not sent
  // before the server has confirmed the purchase.
  BackendManager::Client()->PurchaseItem("Catalog", "tradiciona01", "GO", 500, "", [&drawn](const cloud::PurchaseData&) {
    BackendManager::Client()->OpenPack("tradiciona01", [&drawn](const cloud::PackOpenData& p) { drawn = p.partners; },
                                       nullptr);
  }, nullptr);
  ASSERT_TRUE(StepUntil([] { return BackendManager::Client()->CallsInFlight() == 0; }));
  BackendManager::Client()->OpenPack("tradiciona01", nullptr, nullptr);  // none left: refused, nothing drawn
  ASSERT_TRUE(StepUntil([] { return BackendManager::Client()->CallsInFlight() == 0; }));
  // A new account has 1000 coins; the pack costs 500 and this adds 250, which gives the 750
  // expected on the tablet.
  BackendCurrency::AddCurrencyCredits(250);
  GuestPanel::Instance()->LinkGoogle();
  ASSERT_TRUE(StepUntil([] { return GuestPanel::linkFinished && BackendManager::Client()->CallsInFlight() == 0; }));
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Google);
  EXPECT_TRUE(BackendManager::loginData.linked);
  EXPECT_EQ(Prefs::GetNickname(), "Caio Lima");

  // Another device signs in with that Google account and finds the guest's game.
  Device tablet{"tablet4"};
  // The tablet has an empty store of its own, so the coins and partners found there can only have
  // come from the account on the server.
  Start(tablet, "Caio Lima");
  LoginRunResult google = SignIn(LoginMode::Google);
  ASSERT_TRUE(google.signedIn) << google.error;
  EXPECT_EQ(google.player, guest.player);
  EXPECT_EQ(Prefs::GetCreditos(), 750);
  // Checked before the loop, which would otherwise pass without testing anything if no partner had
  // been drawn.
  ASSERT_EQ(drawn.size(), 2u);
  for (int id : drawn) EXPECT_TRUE(Prefs::HasUnlockedAvatar(id)) << id;
}

TEST_F(LoginFlow, ASocialAccountWithAGameOfItsOwnIsOfferedNotTaken) {
  Device phone{"phone5"};
  Start(phone, "Duda");
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  // Copied now, because the login data belongs to the whole process and the next device's sign-in
  // changes it.
  const std::string owner = BackendManager::loginData.backendId;
  Device other{"phone6"};
  ScreenHarness& h = Start(other, "Duda");
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  // The social account already has a player, so the link must end without merging or replacing
  // anything: the device stays a guest until the person says yes.
  GuestPanel::Instance()->LinkFacebook();
  ASSERT_TRUE(StepUntil([] { return GuestPanel::linkFinished; }));
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Guest);
  EXPECT_TRUE(h.IsShown("YesNoMenu/background")) << "the player is offered that account";
  EXPECT_EQ(h.TextOf("YesNoMenu/background/Panel/Description"), GuestPanel::kSwitchQuestion);
  ASSERT_TRUE(h.Press("YesNoMenu/background/Panel/Yes"));
  LoginRunResult switched = SignIn(LoginMode::Facebook);
  ASSERT_TRUE(switched.signedIn) << switched.error;
  EXPECT_EQ(switched.player, owner);
}

TEST_F(LoginFlow, TheAccountMovesToASecondDeviceAndTheFirstIsSignedOutOnce) {
  // The account gets its device from a guest's link.
  Device phone{"phone7"};
  ScreenHarness& h = Start(phone, "Enzo");
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  GuestPanel::Instance()->LinkGoogle();
  ASSERT_TRUE(StepUntil([] { return GuestPanel::linkFinished && BackendManager::Client()->CallsInFlight() == 0; }));
  // Confirms that the link recorded this phone on the account. Without that, the tablet would have
  // nothing to take over and the sign-out below would prove little.
  ASSERT_EQ(BackendManager::loginData.androidId, "phone7_Game");
  Prefs::SetCreditos(4321);

  // Meanwhile a tablet signs in with that Google account and takes it.
  {
    // The tablet is only a backend client with its own dispatcher and network thread, not a second
    // game. The phone's engine is not stepped inside this block, so it notices nothing until the
    // tablet has finished.
    engine::Dispatcher tabletDispatcher;
    net::IoThread io{1};
    io.Start();
    net::HttpClient http(io, &tabletDispatcher);
    cloud::BackendClient tablet(http, services_->url());
    // Stands in for the provider's sign-in: signed with the shared secret and naming the same
    // subject the provider derives for this person, so the backend finds the account the phone
    // linked.
    const std::string code = net::SignedToken::Sign(
        json::serialize(json::object{{"kind", "google"},
                                     {"sub", social::IdentityProvider::SubjectFor("google", "Enzo")},
                                     {"exp", 4000000000LL}}),
        kSecret);
    int step = 0;
    auto next = [&] { ++step; };
    // Jumps past every threshold, so the waits below end at once after an error instead of running
    // to their time limit; the failure itself is already recorded.
    auto fail = [&](const cloud::ServiceError& e) { ADD_FAILURE() << e.Report(); step = 100; };
    tablet.LoginWithGoogle(code, false, {}, [&](const cloud::LoginResult&) { next(); }, fail);
    ASSERT_TRUE(engine::testing::PumpUntil(tabletDispatcher, [&] { return step >= 1; }));
    // Three calls in a fixed order, each sent after the last was answered: sign in, release the
    // phone from the account, then attach the tablet. The counter reaches 1, 2 and 3 in turn.
    tablet.UnlinkAndroidDeviceId(next, fail);
    ASSERT_TRUE(engine::testing::PumpUntil(tabletDispatcher, [&] { return step >= 2; }));
    tablet.LinkAndroidDeviceId("tablet7_Game", true, next, fail);
    ASSERT_TRUE(engine::testing::PumpUntil(tabletDispatcher, [&] { return step >= 3; }));
    // Ends the network thread while the client, the dispatcher and the callbacks' locals still
    // exist, since they go out of scope right after this.
    io.Stop();
  }

  // The phone learns it from its next call: signed out once, and told why.
  ASSERT_TRUE(StepUntil([&] { return h.log().Contains("signing out"); }, 12));
  ASSERT_TRUE(StepUntil([] { return MessageManager::IsShowing(); }, 2));
  EXPECT_EQ(h.TextOf("MessageManager/background/Panel/Title"), UniqueDeviceLinkingPanel::kSignedOutText);
  // Fifteen more seconds of play give a repeated sign-out time to happen; the count must still be
  // one.
  StepUntil([] { return false; }, 15);
  EXPECT_EQ(h.log().Count("signing out"), 1u);
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::None);

  // Back on the phone with that account: the panel asks, the run confirms,
  // and the phone's own watch then keeps it signed in.
  ScreenHarness& again = Start(phone, "Enzo");
  LoginRunResult moved = SignIn(LoginMode::Google);
  ASSERT_TRUE(moved.signedIn) << moved.error;
  EXPECT_TRUE(again.log().Contains("ProcessingUniqueDevice end"));
  EXPECT_EQ(BackendManager::loginData.androidId, "phone7_Game");
  // As long as the phone was given to notice the tablet earlier, so a watch that still took it for
  // the wrong device would have signed it out by now.
  StepUntil([] { return false; }, 12);
  EXPECT_TRUE(BackendManager::IsLoggedIn());
  EXPECT_FALSE(again.log().Contains("signing out"));
}

TEST_F(LoginFlow, WithoutTheServicesTheMenuIsPlayedOfflineAndTheStoreKept) {
  Device phone{"phone8"};
  ScreenHarness& h = Start(phone);
  Prefs::SetCurrentLoginMode(LoginMode::Guest);
  Prefs::SetCreditos(777);
  // The address changes after Start has connected to the working server, so the backend connection
  // has to be made again on the next line to use the dead one.
  ASSERT_TRUE(ServiceAddress::Set("http://127.0.0.1:1"));  // nothing listens there
  BackendManager::Connect(ServiceAddress::Get(), h.engine().dispatcher());
  h.Load("GameMenu");
  ASSERT_TRUE(StepUntil([] { return !LoginManager::IsShowing(); }, 10));
  // Presses a button of the offline panel to show that the menu can really be used, not merely
  // that the login screen has gone.
  EXPECT_TRUE(h.Press("MenuCanvas/PanelOffline/Players/Option2"));
  EXPECT_FALSE(BackendManager::IsLoggedIn());
  EXPECT_EQ(Prefs::GetCreditos(), 777);
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Guest) << "the next start signs in again";
}

TEST_F(LoginFlow, TheServerGoneDuringASignInLeavesTheStoreAsItWas) {
  Device phone{"phone9"};
  ScreenHarness& h = Start(phone);
  Prefs::SetCurrentLoginMode(LoginMode::Guest);
  Prefs::SetCreditos(555);
  Prefs::SetRound(3);  // a cup bracket under way
  h.Load("GameMenu");
  // The services answered the reachability probe; the guest sign-in waits
  // half a second, and the server goes in that time.
  ASSERT_TRUE(StepUntil([] { return LoadSpinManager::IsShown(); }, 10));
  // Destroys the services in the middle of the sign-in. TearDown resets the same pointer again,
  // which does nothing once it is empty.
  services_.reset();
  ASSERT_TRUE(StepUntil([] { return LoginManager::signInFinished; }, 30));
  // Gives a wipe, if one were wrongly started, a second to take effect before the stored values
  // are checked.
  StepUntil([] { return false; }, 1);
  EXPECT_FALSE(LoginManager::lastError.empty());
  EXPECT_TRUE(MessageManager::IsShowing());
  EXPECT_EQ(h.TextOf("MessageManager/background/Panel/Title").rfind("Erro: ", 0), 0u);
  EXPECT_EQ(Prefs::GetCreditos(), 555);
  EXPECT_EQ(Prefs::GetRound(), 3);
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Guest);
  EXPECT_TRUE(h.IsShown("LoginCanvas/FirstScreen/Offline")) << "the player may play offline meanwhile";
}

// Only a refusal from the backend says the account is not this device's to
// keep; a busy or failing service says nothing about it.
TEST_F(LoginFlow, OnlyTheBackendsRefusalOfASignInWipesTheDevice) {
  const struct {
    const char* name;
    const char* device;  // a space makes the guest identity one the backend refuses
    int fault;
    bool wiped;
  } cases[] = {
      {"refused", "phone 11", 0, true},
      {"service unavailable", "phone12", 503, false},
      {"too many requests", "phone13", 429, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Device phone{c.device};
    ScreenHarness& h = Start(phone);
    // Set before the menu loads, because loading it starts the sign-in of the stored guest mode.
    // With 0 the request reaches the backend, whose own refusal is the first case.
    services_->signInFault = c.fault;
    Prefs::SetCurrentLoginMode(LoginMode::Guest);
    Prefs::SetCreditos(555);
    Prefs::SetRound(3);
    h.Load("GameMenu");
    ASSERT_TRUE(StepUntil([] { return LoginManager::signInFinished; }, 30));
    EXPECT_FALSE(LoginManager::lastError.empty());
    StepUntil([] { return false; }, 1);  // a wipe restarts the first scene
    EXPECT_TRUE(MessageManager::IsShowing());
    EXPECT_EQ(h.TextOf("MessageManager/background/Panel/Title").rfind("Erro: ", 0), 0u);
    // Compares two truths, so both directions are tested: in the refused case 555 must be gone,
    // and in the two busy cases it must still be there.
    EXPECT_EQ(Prefs::GetCreditos() == 555, !c.wiped);
    EXPECT_EQ(Prefs::GetRound() == 3, !c.wiped);
    EXPECT_EQ(Prefs::CurrentLoginMode(), c.wiped ? LoginMode::None : LoginMode::Guest);
    EXPECT_FALSE(BackendManager::IsLoggedIn());
    // The services are shared by all the cases, so the fault is cleared before the next device
    // starts.
    services_->signInFault = 0;
  }
}

TEST_F(LoginFlow, ASignOutWipesTheDeviceAndRestartsAtTheFirstScreen) {
  Device phone{"phone15"};
  ScreenHarness& h = Start(phone);
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  // A bracket position that is not zero, so that reading 0 after the sign-out shows it was erased.
  Prefs::SetRound(3);
  LoginManager::LogOut();
  ASSERT_TRUE(StepUntil([&] { return h.IsShown("LoginCanvas/FirstScreen"); }, 10));
  EXPECT_FALSE(BackendManager::IsLoggedIn());
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::None);
  EXPECT_EQ(Prefs::GetCreditos(), 0);
  EXPECT_EQ(Prefs::GetRound(), 0);
}

TEST_F(LoginFlow, FirstScreenWaitsLocksSocialTapsAndAsksBeforeQuitting) {
  Device phone{"phone10"};
  ScreenHarness& h = Start(phone);
  h.Load("GameMenu");
  ASSERT_TRUE(StepUntil([&] { return h.IsShown("LoginCanvas/FirstScreen"); }, 10));
  // Three seconds in which the screen could wrongly move on by itself or offer offline play.
  StepUntil([] { return false; }, 3);
  EXPECT_TRUE(h.IsShown("LoginCanvas/FirstScreen")) << "no stored mode: the first screen stays";
  EXPECT_FALSE(h.IsShown("LoginCanvas/FirstScreen/Offline"));
  EXPECT_FALSE(h.Screenshot("login-first-screen.png").empty());

  h.PressKey(engine::Key::Escape);
  h.Step();
  EXPECT_TRUE(h.IsShown("YesNoMenu/background"));
  EXPECT_EQ(h.TextOf("YesNoMenu/background/Panel/Description"), LoginFirstScreen::kQuitQuestion);
  StepUntil([] { return false; }, 1);
  ASSERT_TRUE(h.Press("YesNoMenu/background/Panel/No"));
  ASSERT_TRUE(StepUntil([&] { return !h.IsShown("YesNoMenu/background"); }, 3));
  EXPECT_FALSE(h.engine().quitRequested());

  // The provider asks the person, naming itself; a second tap inside the
  // lock does nothing; cancelling fails the sign-in in words.
  Prefs::SetCreditos(42);
  ASSERT_TRUE(h.Press("LoginCanvas/FirstScreen/Facebook"));
  EXPECT_TRUE(h.Find("LoginCanvas/FirstScreen")->GetComponent<LoginFirstScreen>()->loggingIn) << LoginManager::lastError;
  h.Step();
  // The result of the press is not checked, as a locked button may or may not take it. What counts
  // is the log below: the provider was started once.
  h.Press("LoginCanvas/FirstScreen/Facebook");
  ASSERT_TRUE(StepUntil([&] { return h.IsShown("IdentityProviderDialog/background"); }, 10));
  EXPECT_EQ(h.log().Count("FacebookManager: Init activated"), 1u);
  EXPECT_EQ(h.TextOf("IdentityProviderDialog/background/Panel/Title"),
            "Entrar no Facebook pelo provedor de identidade local");
  // Asks the English table directly, so the translation is checked without switching the language
  // of the running game.
  EXPECT_EQ(LocalizationManager::TableFor(SystemLanguage::English)
                .Translate("Entrar no Facebook pelo provedor de identidade local"),
            "Sign in to Facebook at the local identity provider");
  EXPECT_FALSE(h.Screenshot("login-identity-provider.png").empty());
  ASSERT_TRUE(h.Press("IdentityProviderDialog/background/Panel/Cancel"));
  ASSERT_TRUE(StepUntil([] { return LoginManager::signInFinished; }, 10));
  EXPECT_EQ(LoginManager::lastError, SocialErrorText::Of(social::AccountPrompt::kCancelled));
  EXPECT_EQ(h.TextOf("MessageManager/background/Panel/Title"), "Erro: Entrada cancelada.");
  // The 42 coins set before the tap are still there: a cancelled sign-in, unlike a refused one,
  // leaves the device's data alone.
  EXPECT_EQ(Prefs::GetCreditos(), 42);
  EXPECT_TRUE(h.IsShown("LoginCanvas/FirstScreen"));
}

}  // namespace
}  // namespace truco

// The menu's panels against the game services on a loopback port: what
// they send arrives, and what the account keeps comes back on another device.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendMatchRewards.h"
#include "game/backend/ImageDownloader.h"
#include "game/economy/MatchRewards.h"
#include "game/screens/MessageManager.h"
#include "game/screens/economy/Diaria.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/login/LoginRun.h"
#include "game/screens/menu/ConfigController.h"
#include "game/screens/menu/LeaderboardWinnersPanel.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/menu/PanelContato.h"
#include "game/screens/menu/PlayerPerfil.h"
#include "game/state/Prefs.h"
#include "game/util/FormatterUtils.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "tests/harness/LocalServices.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

namespace json = boost::json;

const std::string kChooser = "MenuCanvas/PanelPerfil/Panel/Scroll/Viewport/Content/";

// Runs the game on one or more named devices against a single backend that lives for the whole
// test. An account therefore survives each restart of the game, while what a device remembers
// depends on its own store. A test calls Start, signs in, clears the greetings and then acts.
// Calling Start again with the same name is a restart, and with a new name it is another device.
class MenuServices : public ::testing::Test {
 protected:
  void TearDown() override {
    // The game is stopped before its store directories are removed. Errors in the removal are
    // ignored, so they cannot fail a test.
    Stop();
    std::error_code ec;
    for (const std::string& dir : stores_) std::filesystem::remove_all(dir, ec);
  }
  // The game started on a device of its own (its store, its identifier).
  ScreenHarness& Start(const std::string& device, const std::string& idpUser = "") {
    // Ends the game that is running, so a reference returned by an earlier Start must not be used
    // after this.
    Stop();
    // A known name gets its old directory back, which is what makes a second Start a restart.
    if (!storeOf_.count(device)) storeOf_[device] = ScreenHarness::NewStoreDirectory();
    const std::string store = storeOf_[device];
    stores_.insert(store);
    ScreenHarnessOptions o;
    o.storeDirectory = store;
    h_ = std::make_unique<ScreenHarness>(o);
    services_.ConnectGame(h_->engine(), store, device, idpUser);
    return *h_;
  }
  void Stop() {
    if (!h_) return;
    // Lets uploads on their way reach the backend first. After the disconnect their outcome could
    // no longer be relied on by the next device.
    Settle();
    LocalServices::DisconnectGame();
    h_.reset();
  }
  LoginRunResult SignIn(LoginMode mode) {
    LoginRunOptions o;
    o.mode = mode;
    return LoginRun::SignIn(h_->engine(), o);
  }
  // Frames until `done`; the virtual clock waits for answers on their way.
  bool StepUntil(const std::function<bool()>& done, double seconds = 30) {
    // One frame is a sixtieth of a second. The result is false when the time runs out before the
    // condition holds.
    return LoginRun::StepUntil(h_->engine(), done, seconds, 1.0 / 60);
  }
  // Until no call to the backend is on its way.
  void Settle() {
    // Having no client counts as settled. The wait is bounded by StepUntil's default limit, and
    // running out of it is not reported here.
    StepUntil([] { return !BackendManager::Client() || BackendManager::Client()->CallsInFlight() == 0; });
  }
  // What greets a signed-in player: the welcome, the daily reward (collected)
  // and its coins.
  void ClearGreetings() {
    // Greetings come one after another, so this goes on until a round finds none. The first three
    // rounds never end it, which gives late ones time to appear: at least four rounds, about 2
    // virtual seconds, and at most twenty, about 10.
    for (int i = 0; i < 20; ++i) {
      // The condition is never true, so this simply runs half a second of frames.
      StepUntil([] { return false; }, 0.5);
      bool any = false;
      if (MessageManager::IsShowing()) any = true, MessageManager::Hide();
      if (h_->IsShown("GuestPanel/Welcome")) any = true, h_->Press("GuestPanel/Welcome/Panel/Continue");
      // A reward that is being claimed already is not clicked a second time.
      if (Diaria* d = Diaria::instance; d && d->interfaceUI && d->interfaceUI->activeInHierarchy() && !d->claiming)
        any = true, d->btClick();
      if (PrizePopup* p = PrizePopup::instance; p && p->Showing()) any = true, p->Hide();
      if (!any && i > 2) return;
    }
  }
  // Pictures come in real time, bounded by the downloader's time-out.
  bool WaitReal(const std::function<bool()>& done) {
    // Up to 400 rounds with waits of at most 25 ms, so about ten seconds of real time. A post to
    // the dispatcher can end a wait early.
    for (int i = 0; i < 400 && !done(); ++i) {
      h_->Step();
      h_->engine().dispatcher().WaitForPost(std::chrono::milliseconds(25));
    }
    return done();
  }

  // The backend's clock: the machine's until a test sets it (Unix ms).
  std::atomic<std::int64_t> nowMs_{0};
  // The clock callback reads nowMs_ through this. That field is declared first and so outlives the
  // services, and it is atomic because the test may change it while they are running.
  LocalServices services_{[this](cloud::BackendOptions& o) {
    o.clock = [this] {
      const std::int64_t now = nowMs_.load();
      return now ? now
                 : std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    };
  }};
  std::unique_ptr<ScreenHarness> h_;
  std::map<std::string, std::string> storeOf_;
  std::set<std::string> stores_;
};

TEST_F(MenuServices, TheChooserOffersTheAccountsPhotoAndTheChosenAvatarFollowsTheAccount) {
  // The second argument is the name the sign-in provider knows the player by. Using it again on
  // the tablet below leads to the same account.
  ScreenHarness& h = Start("phone", "Ana Souza");
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  ASSERT_TRUE(WaitReal([] { return OfflineGameController::ProfilePhoto() != nullptr; })) << "the photo came";
  ASSERT_TRUE(Prefs::GetUsePhotoAvatar());
  ClearGreetings();

  // While the photo is the picture it is not offered again.
  ASSERT_TRUE(h.Press("MenuCanvas/PanelOffline/Team/Slot1"));
  h.Step(2);
  EXPECT_EQ(h.Find(kChooser + "perfil_photo"), nullptr);
  ASSERT_TRUE(h.Press(kChooser + "perfil_3"));
  EXPECT_FALSE(Prefs::GetUsePhotoAvatar());
  // Cards count from 1 and stored avatars from 0, so perfil_3 stores 2, and perfil_2 further down
  // stores 1.
  EXPECT_EQ(Prefs::GetAvatar(), 2);

  // Now it leads the cards, with the player's name and no stars.
  ASSERT_TRUE(h.Press("MenuCanvas/PanelOffline/Team/Slot1"));
  h.Step(2);
  engine::Object* photoCard = h.Find(kChooser + "perfil_photo");
  ASSERT_NE(photoCard, nullptr);
  EXPECT_EQ(photoCard->GetSiblingIndex(), 0);
  auto* perfil = photoCard->GetComponent<PlayerPerfil>();
  EXPECT_EQ(perfil->idPerfil, PlayerPerfil::kPhoto);
  EXPECT_EQ(perfil->txtName->text, "Ana Souza");
  EXPECT_EQ(perfil->StarsShown(), 0);
  EXPECT_EQ(perfil->imgPerfil->sprite, OfflineGameController::ProfilePhoto());
  EXPECT_FALSE(h.Screenshot("menu-avatar-chooser.png").empty());
  ASSERT_TRUE(h.Press(photoCard));
  EXPECT_TRUE(Prefs::GetUsePhotoAvatar());
  // The stored avatar stays as it was. Choosing the photo changes only the flag.
  EXPECT_EQ(Prefs::GetAvatar(), 2) << "the photo stores no avatar";
  EXPECT_FALSE(h.IsShown("MenuCanvas/PanelPerfil"));
  EXPECT_EQ(h.FindComponent<OfflineGameController>()->imgPcos[0]->sprite, OfflineGameController::ProfilePhoto())
      << "the team's first slot shows the photo";

  // The partner chosen last is the account's, on the next device too.
  ASSERT_TRUE(h.Press("MenuCanvas/PanelOffline/Team/Slot1"));
  h.Step(2);
  ASSERT_TRUE(h.Press(kChooser + "perfil_2"));
  EXPECT_EQ(Prefs::GetAvatar(), 1);
  Settle();

  // The tablet has a store of its own and knows nothing of the phone's choice, so the avatar has
  // to come with the account.
  Start("tablet", "Ana Souza");
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  EXPECT_EQ(Prefs::GetAvatar(), 1);
}

TEST_F(MenuServices, SoundSettingsFollowTheAccountToAnotherDevice) {
  ScreenHarness& h = Start("phone", "Bia Lima");
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  ClearGreetings();
  MenuMainController::instance()->UpdatePanels(6);
  // Gives the panel time to slide in before it is checked and pressed.
  h.StepSeconds(0.6);
  ASSERT_TRUE(h.IsShown("MenuCanvas/PanelSettings"));
  ConfigController::instance()->sliderVolume->SetValue(0.3f);
  ASSERT_TRUE(h.Press("MenuCanvas/PanelSettings/SoundOn"));
  ASSERT_FALSE(Prefs::GetSoundOn());
  Settle();

  Start("tablet", "Bia Lima");
  // Checked before the sign-in, so that the sound being off afterwards is known to come from the
  // account.
  ASSERT_TRUE(Prefs::GetSoundOn()) << "a new device starts with the sound on";
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  EXPECT_FALSE(Prefs::GetSoundOn());
  EXPECT_FLOAT_EQ(Prefs::GetVolume(), 0.3f);
}

// A drag of the volume alone, the panel left open: one upload once the
// slider rests, kept in the store across a restart and in the cloud.
TEST_F(MenuServices, AVolumeChangeAloneIsUploadedOnceTheSliderRests) {
  ScreenHarness& h = Start("phone", "Caio Reis");
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  ClearGreetings();
  MenuMainController::instance()->UpdatePanels(6);
  h.StepSeconds(0.6);
  ASSERT_TRUE(h.IsShown("MenuCanvas/PanelSettings"));
  // Signing in may have logged uploads of its own, so the checks below compare with this count and
  // not with zero.
  const size_t before = h.log().Count("UploadMySettings");
  for (float v : {0.6f, 0.45f, 0.3f}) {
    ConfigController::instance()->sliderVolume->SetValue(v);
    // These pauses are shorter than the slider's rest time, so each new value has to start the
    // wait afresh.
    h.StepSeconds(0.2);
  }
  EXPECT_EQ(h.log().Count("UploadMySettings"), before) << "nothing sent while the slider moves";
  // 0.2 seconds have passed since the last value already, so this step goes safely beyond the rest
  // time.
  h.StepSeconds(ConfigController::kVolumeUploadSeconds);
  EXPECT_EQ(h.log().Count("UploadMySettings"), before + 1);
  Settle();
  EXPECT_TRUE(h.IsShown("MenuCanvas/PanelSettings"));

  // There is no sign-in in this run, so the value can only come from the phone's store.
  Start("phone", "Caio Reis");
  EXPECT_FLOAT_EQ(Prefs::GetVolume(), 0.3f) << "the store keeps it across a restart";
  Start("tablet", "Caio Reis");
  ASSERT_TRUE(SignIn(LoginMode::Facebook).signedIn);
  EXPECT_FLOAT_EQ(Prefs::GetVolume(), 0.3f);
  EXPECT_TRUE(Prefs::GetSoundOn());
}

std::int64_t UtcMs(int y, unsigned m, unsigned d, int hour) {
  using namespace std::chrono;
  // Counts from the Unix epoch in UTC, whatever the machine's time zone. Day 2 of January 1970 at
  // hour 1, for example, is 25 hours, or 90000000 ms.
  return duration_cast<milliseconds>((sys_days{year{y} / month{m} / day{d}} + hours{hour}).time_since_epoch()).count();
}

// Last week's winner signs in: the server pays and the popup shows what it
// paid, once per account and week; a win in the new week counts from zero.
TEST_F(MenuServices, LastWeeksWinnerSeesWhatTheServerPaidOnceAndTheNewWeekCountsFromZero) {
  // The backend's clock is fixed before the first start, so the sign-in and the score both fall in
  // a known week.
  nowMs_ = UtcMs(2026, 12, 22, 12);
  Start("phone");
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  ClearGreetings();
  Prefs::SetScore(5);
  BackendLeaderboard::UploadMyScore();
  // The score has to be on the backend before the clock moves on, or it would not count for the
  // week that is about to end.
  Settle();

  // A week on, the device still holds last week's 5.
  nowMs_ = UtcMs(2026, 12, 29, 10);
  // The clock has moved by 6 days and 22 hours, less than seven full days. It is the change of
  // week that makes the first score last week's, not the time gone by.
  ScreenHarness& h = Start("phone");
  ASSERT_EQ(Prefs::GetScore(), 5);
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  LeaderboardWinnersPanel* winners = LeaderboardWinnersPanel::instance();
  ASSERT_NE(winners, nullptr);
  // lastPaid stays negative until a check has been answered, since 0 is a real answer: nothing was
  // due. Waiting for checking to end as well makes sure the popup's state is final.
  ASSERT_TRUE(StepUntil([&] { return winners->lastPaid >= 0 && !winners->checking; }));
  EXPECT_EQ(winners->lastPaid, 2000);
  EXPECT_TRUE(h.IsShown("MenuCanvas/LeaderboardWinners/background"));
  EXPECT_EQ(winners->txtPlace->text, "Parabéns! Você ficou em 1º lugar no ranking da semana passada.");
  EXPECT_EQ(winners->takePrizeText->text, "2000 moedas");
  ASSERT_TRUE(PrizePopup::instance && PrizePopup::instance->Showing());
  EXPECT_EQ(PrizePopup::instance->description->text, FormatterUtils::ToStringNumber(2000) + " MOEDAS");
  EXPECT_FALSE(h.Screenshot("menu-weekly-prize.png").empty());
  ClearGreetings();
  Settle();
  const int coins = Prefs::GetCreditos();
  // At least and not exactly 2000, because the greetings cleared above may have paid the daily
  // reward too.
  EXPECT_GE(coins, 2000) << "the device's balance is the server's";

  // The new week starts from zero: a win uploads its own points only.
  EXPECT_EQ(Prefs::GetScore(), 0);
  // Only the upload of the score is wired to the backend. The other seams keep their defaults.
  MatchRewards::Seams seams;
  seams.uploadScore = BackendMatchRewards::Seams().uploadScore;
  MatchRewards(seams).Pay(0, 5);
  Settle();
  std::shared_ptr<RankingCache> board;
  BackendLeaderboard::RetrieveLeaderboardData(20, [&](std::shared_ptr<RankingCache> c) { board = c; }, nullptr);
  ASSERT_TRUE(StepUntil([&] { return board != nullptr; }));
  ASSERT_EQ(board->currentEntries.size(), 1u);
  // A score that still held last week's points would read 5 + 5 = 10 here.
  EXPECT_EQ(board->currentEntries[0]->StatValue, 5);
  ASSERT_EQ(board->lastEntries.size(), 1u);
  EXPECT_EQ(board->lastEntries[0]->StatValue, 5);
  Settle();

  // Paid once: the next start of the week shows nothing and pays nothing.
  ScreenHarness& again = Start("phone");
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  winners = LeaderboardWinnersPanel::instance();
  // The pointers from the earlier run died with it, so the panel was fetched again before this
  // wait.
  ASSERT_TRUE(StepUntil([&] { return winners->lastPaid >= 0 && !winners->checking; }));
  EXPECT_EQ(winners->lastPaid, 0);
  EXPECT_FALSE(again.IsShown("MenuCanvas/LeaderboardWinners/background"));
  ClearGreetings();
  Settle();
  // The backend's clock has not moved since the last start, so neither the weekly prize nor
  // another greeting may change the balance.
  EXPECT_EQ(Prefs::GetCreditos(), coins);
}

TEST_F(MenuServices, AMenuContactMessageReachesTheOperatorWithItsReport) {
  ScreenHarness& h = Start("phone");
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  ClearGreetings();
  PanelContato* form = PanelContato::Open();
  form->inputName->SetTextWithoutNotify("Ana");
  form->inputEmail->SetTextWithoutNotify("ana@example.org");
  form->inputText->SetTextWithoutNotify("O ranking não atualizou.");
  ASSERT_TRUE(h.Press("PanelContato/background/Panel/Send"));
  // The form is busy until the answer has come, and its heading is read only after that.
  ASSERT_TRUE(StepUntil([&] { return !form->sending(); }));
  EXPECT_EQ(form->txtHead->text, "Sucesso!");

  json::value answer = services_.Operator("GET", "/v1/operator/support-messages");
  const json::array& messages = answer.at("messages").as_array();
  ASSERT_EQ(messages.size(), 1u);
  // The backend files the message under the account's identifier, while the typed name travels
  // separately among the fields.
  EXPECT_EQ(std::string(messages[0].at("playerId").as_string()), BackendManager::loginData.backendId) << "the signed-in account, not a name";
  const json::object& fields = messages[0].at("fields").as_object();
  EXPECT_EQ(fields.at("name"), "Ana");
  EXPECT_EQ(fields.at("email"), "ana@example.org");
  const std::string message(fields.at("message").as_string());
  // Finding the text at position 0 means that the message starts with it: the player's own words
  // come first, then the report.
  EXPECT_EQ(message.rfind("O ranking não atualizou.\n\n-- Relatório de usuário --\n", 0), 0u) << message;
  EXPECT_NE(message.find("-- Historico de Jogadas --"), std::string::npos);
}

// The object's rect on the canvas.
std::pair<engine::Vec2, engine::Vec2> CanvasRect(engine::Object* o) {
  engine::RectTransform& rt = o->rectTransform();
  const engine::Affine2 m = rt.LocalToWorld();
  // Transforms two opposite corners and then sorts them, because a mirrored object swaps its
  // minimum and maximum. This gives the true bounds for objects that are not tilted.
  const engine::Vec2 a = m.Apply(rt.rectMin()), b = m.Apply(rt.rectMax());
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

TEST_F(MenuServices, AGuestsLinkButtonSitsClearOfTheTopBarsButtons) {
  ScreenHarness& h = Start("tablet");
  ASSERT_TRUE(SignIn(LoginMode::Guest).signedIn);
  ClearGreetings();
  engine::Object* link = engine::FindByPath("MenuCanvas/Profile/LinkAccount");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(h.IsShown("MenuCanvas/Profile/LinkAccount"));
  // Both rectangles are brought into the same space, so objects with different parents can be
  // compared directly.
  const auto [lmin, lmax] = CanvasRect(link);
  for (const char* other : {"MenuCanvas/TopSettings", "MenuCanvas/TopRanking", "MenuCanvas/Profile/txtPlayerName"}) {
    engine::Object* o = engine::FindByPath(other);
    ASSERT_NE(o, nullptr) << other;
    const auto [omin, omax] = CanvasRect(o);
    // Two rectangles overlap only if their ranges cross on both axes. The comparisons are strict,
    // so buttons that merely touch are allowed: ranges of 0 to 10 and 10 to 20 do not overlap, as
    // 10 < 10 is false.
    const bool overlaps = lmin.x < omax.x && omin.x < lmax.x && lmin.y < omax.y && omin.y < lmax.y;
    EXPECT_FALSE(overlaps) << "the link button covers " << other;
  }
}

}  // namespace
}  // namespace truco

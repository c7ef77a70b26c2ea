// The lost-connection screen and the menu's continue button, without a
// server: what they say in every language, and when the button shows.
#include "game/screens/online/BadConnection.h"

#include <gtest/gtest.h>

#include <chrono>

#include "game/i18n/LocalizationManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/online/ContinueOnlineButton.h"
#include "game/state/Prefs.h"
#include "game/util/WallClock.h"
#include "platform/engine/ui/Text.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

using namespace std::chrono_literals;

TEST(BadConnectionTest, EveryReasonAndLabelIsSaidInEnglishAndSpanish) {
  ScreenHarness h;
  // The Portuguese texts themselves serve as the lookup keys. Label(42) is included with its
  // number filled in, so the translation must cope with a text that varies.
  std::vector<std::string> texts = {BadConnection::Hint(true), BadConnection::Hint(false),
                                    ContinueOnlineButton::Label(42), "Conexão perdida", "Relogando no Jogo..."};
  for (ConnectionLoss loss : {ConnectionLoss::None, ConnectionLoss::Connection, ConnectionLoss::RoomClosed,
                              ConnectionLoss::Replaced, ConnectionLoss::OutOfStep, ConnectionLoss::Unreachable, ConnectionLoss::SeatRefused,
                              ConnectionLoss::NoAnswer, ConnectionLoss::Expired})
    texts.push_back(BadConnection::Words(loss));
  for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Spanish}) {
    LocalizationManager::SetRunLanguage(language);
    // A text that comes back unchanged counts as untranslated, so a translation spelled like its
    // Portuguese source would fail too.
    for (const std::string& text : texts) EXPECT_NE(LocalizationManager::GetLocalized(text), text) << text;
  }
  LocalizationManager::SetRunLanguage(SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::GetLocalized(ContinueOnlineButton::Label(42)), "Back to the match (42 s)");
  // The run language is shared by the whole process; later tests here expect Portuguese texts.
  LocalizationManager::SetRunLanguage(SystemLanguage::Portuguese);
}

TEST(BadConnectionTest, WithNoMatchItSaysTheConnectionFellAndLeadsToTheMenu) {
  ScreenHarness h;
  h.Load("BadConnection");
  h.Step(2);
  EXPECT_EQ(h.TextOf("BadConnectionCanvas/Panel/Title"), "Conexão perdida");
  EXPECT_EQ(h.TextOf("BadConnectionCanvas/Panel/Description"), "A conexão com o servidor caiu.");
  EXPECT_EQ(h.TextOf("BadConnectionCanvas/Panel/Hint"), "Volte ao menu e tente de novo.");
  ASSERT_TRUE(h.Press("BadConnectionCanvas/Panel/BackToMenu"));
  EXPECT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 5));
}

// Runs the menu's continue button against a hand-moved clock: time passes for it only when a test
// changes `now`, however many frames are stepped.
class ContinueButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WallClock::SetSource([this] { return now; });
  }
  // The source captures `this`, so it must be removed before the fixture is destroyed.
  void TearDown() override { WallClock::SetSource(nullptr); }
  // The match on `room` lost its connection `ago` before now.
  void LostAgo(std::chrono::milliseconds ago) {
    const DateTime at = now;
    // SetGameStartedTime takes no time of its own, so the clock is moved back while it stamps the
    // loss and then restored. A negative `ago` stamps a loss in the future.
    now -= ago;
    Prefs::SetGameRoom("room-7");
    Prefs::SetGameStarted(true);
    Prefs::SetGameStartedTime();
    now = at;
  }
  void OpenMenu() {
    h.Load("GameMenu");
    h.Step(2);
  }
  DateTime now = DateTime(std::chrono::milliseconds(1'800'000'000'000));
  ScreenHarness h;
  const std::string kButton = "MenuCanvas/PanelOffline/ContinueOnline";
};

TEST_F(ContinueButtonTest, ShowsTheSecondsLeftOfTheMinuteFromTheLossThenGoes) {
  OpenMenu();
  EXPECT_FALSE(h.IsShown(kButton)) << "no match was lost";
  // The menu is already open, so the button has to appear on the next frame without a reload.
  LostAgo(10s);
  h.Step();
  ASSERT_TRUE(h.IsShown(kButton));
  // 60 - 10 = 50 seconds left.
  EXPECT_EQ(h.TextOf(kButton + "/Text"), "Voltar à partida (50 s)");
  // Now 59.5 s after the loss. The half second left is rounded up to 1, so a visible button never
  // reads 0 here; another 500 ms reaches the full minute and hides it.
  now += 49'500ms;
  h.Step();
  EXPECT_EQ(h.TextOf(kButton + "/Text"), "Voltar à partida (1 s)");
  now += 500ms;
  h.Step();
  EXPECT_FALSE(h.IsShown(kButton)) << "the minute is over";
}

TEST_F(ContinueButtonTest, IsNotShownForAnEndedMatchNorAClockThatWentBack) {
  LostAgo(5s);
  // Five seconds is well within the minute, so only the cleared flag can hide the button.
  Prefs::SetGameStarted(false);  // the match ended with a winner
  OpenMenu();
  EXPECT_FALSE(h.IsShown(kButton));
  // LostAgo sets the started flag again, leaving the stamp 5 s ahead of the clock as the sole
  // reason to stay hidden.
  LostAgo(-5s);
  h.Step();
  EXPECT_FALSE(h.IsShown(kButton));
}

TEST_F(ContinueButtonTest, PressedAfterTheMinuteRanOutSaysSoInADialog) {
  LostAgo(30s);
  OpenMenu();
  ASSERT_TRUE(h.IsShown(kButton));
  // 30 + 31 = 61 s, past the minute. No frame is stepped before the handler is called, so the
  // button has had no chance to hide and the handler must check the time itself.
  now += 31s;  // between the frame that drew it and the press
  auto* button = h.FindComponent<ContinueOnlineButton>();
  ASSERT_NE(button, nullptr);
  button->OnButtonContinueOnline();
  h.StepSeconds(1);
  ASSERT_NE(MessageManager::instance(), nullptr);
  EXPECT_EQ(MessageManager::instance()->title->text, "O tempo para voltar à partida acabou.");
  EXPECT_EQ(h.ActiveScreen(), "GameMenu");
}

}  // namespace
}  // namespace truco

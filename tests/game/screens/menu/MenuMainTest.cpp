/*
 * Opens the main menu in a harness and checks its panels by pressing buttons or calling
 * UpdatePanels, stepping virtual time and reading back widgets and Prefs. Panels slide and some
 * effects are delayed, so the tests step past those times before they look. The ranking tests feed
 * the board through the static LeaderboardPanel::rankingCache, where null stands for no board, and
 * clear it again when they are done. Player values such as level, rank and score go through Prefs,
 * which the settings test also reads back in a second harness on the same store.
 */
#include "game/screens/menu/MenuMainController.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/menu/ConfigController.h"
#include "game/screens/menu/LeaderboardPanel.h"
#include "game/screens/menu/PanelNewLevel.h"
#include "game/screens/menu/StatsController.h"
#include "game/screens/menu/UILeaderboardItem.h"
#include "game/state/Prefs.h"
#include "game/util/WallClock.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextTranslation.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

const std::string kBar = "MenuCanvas/BottomMain/Buttons/Button";  // 2 home, 3 profile

// Loads the menu and steps two frames before taking the controller's instance. The pointer belongs
// to the loaded scene and is of use only while the harness lives.
struct Menu {
  explicit Menu(ScreenHarnessOptions o = {}) : h(o) {
    h.Load("GameMenu");
    h.Step(2);
    menu = MenuMainController::instance();
  }
  ScreenHarness h;
  MenuMainController* menu = nullptr;
};

TEST(MenuMain, PanelsSlideInAndChangesCloserThanHalfASecondAreDropped) {
  Menu m;
  ASSERT_NE(m.menu, nullptr);
  EXPECT_EQ(m.menu->panelManager, 0);
  EXPECT_TRUE(m.h.IsShown("MenuCanvas/PanelOffline"));
  // Lets more than half a second go by, so that the press on the profile is not itself too close
  // to an earlier change.
  m.h.StepSeconds(1);

  ASSERT_TRUE(m.h.Press(kBar + "3"));  // profile
  m.h.StepSeconds(0.1);
  ASSERT_TRUE(m.h.Press(kBar + "2"));  // home again, too soon
  // Button numbers and panel numbers differ: button 3 opens panel 2, and button 2 opens panel 0. A
  // value still at 2 therefore means that the press on home was dropped.
  EXPECT_EQ(m.menu->panelManager, 2) << "the second change came within half a second";
  m.h.StepSeconds(0.6);
  EXPECT_TRUE(m.h.IsShown("MenuCanvas/PanelStats"));
  EXPECT_FALSE(m.h.IsShown("MenuCanvas/PanelOffline")) << "the old panel slid away and was hidden";
  // Compared exactly: once the slide is over, the panel must rest on its home position and not
  // merely near it.
  EXPECT_EQ(m.menu->PanelOf(2)->rectTransform().anchoredPosition.x, m.menu->HomeOf(m.menu->PanelOf(2)).x);
  // The lit button is the profile's, at the larger size.
  EXPECT_EQ(m.menu->bottomMainButtons[3].layoutElement->preferredWidth, MenuMainController::kButtonOn.x);
  EXPECT_EQ(m.menu->bottomMainButtons[2].layoutElement->preferredWidth, MenuMainController::kButtonOff.x);

  // The panel on show asked again only clicks.
  m.h.ClearSounds();
  m.menu->UpdatePanels(2);
  EXPECT_EQ(m.h.Sounds(), std::vector<std::string>{"clickNormal"});

  // Panel 5 lights the profile button and shows no panel.
  m.menu->UpdatePanels(5);
  // Stepped past the slide, since the old panel is hidden only when it has moved away.
  m.h.StepSeconds(0.6);
  EXPECT_FALSE(m.h.IsShown("MenuCanvas/PanelStats"));
  EXPECT_EQ(m.menu->auxPanelOn, nullptr);
}

TEST(MenuMain, OnlineAndRankingFollowTheServicesWithinASecond) {
  Menu m;
  engine::Device::SetInternetReachable(true);
  // A little over the one second in which the buttons must follow the change. Both directions are
  // checked, so buttons that are simply stuck in one state cannot pass.
  m.h.StepSeconds(1.1);
  for (engine::Button* b : m.menu->rankingButtons) EXPECT_TRUE(b->interactable);
  for (engine::Button* b : m.menu->onlineButtons) EXPECT_TRUE(b->interactable);
  engine::Device::SetInternetReachable(false);
  m.h.StepSeconds(1.1);
  for (engine::Button* b : m.menu->rankingButtons) EXPECT_FALSE(b->interactable);
  for (engine::Button* b : m.menu->onlineButtons) EXPECT_FALSE(b->interactable);
}

TEST(MenuMain, TheBackKeyClosesTheBoardFirstAndThenQuits) {
  Menu m;
  // An empty board is enough for the panel to open. With a null cache a message would come up in
  // its place.
  LeaderboardPanel::rankingCache = std::make_shared<RankingCache>();
  m.menu->UpdatePanels(7);
  m.h.Step();
  ASSERT_TRUE(LeaderboardPanel::instance()->IsShown());
  // This first press is used up by the board, so no quit is requested yet. The second one finds
  // the board closed and quits.
  m.h.PressKey(engine::Key::Escape);
  EXPECT_FALSE(LeaderboardPanel::instance()->IsShown());
  EXPECT_FALSE(m.h.engine().quitRequested());
  m.h.PressKey(engine::Key::Escape);
  EXPECT_TRUE(m.h.engine().quitRequested());
  // The cache is static and would otherwise carry over into the next test.
  LeaderboardPanel::rankingCache = nullptr;
}

TEST(MenuMain, ALevelUpAcrossTwoLevelsIsStoredAndShownOnceThoughTheProfileRefreshesMeanwhile) {
  ScreenHarness h;
  // Stored before the menu loads, so that the profile finds a rise waiting when it is first shown.
  Prefs::SetLevel(1);
  Prefs::SetExperience(21);  // 7 takes level 1 to 2, 21 takes 2 to 3
  h.Load("GameMenu");
  h.StepSeconds(0.6);
  MenuMainController::instance()->UpdatePanels(2);  // the profile runs when it shows
  h.Step();
  StatsController* stats = StatsController::instance();
  ASSERT_NE(stats, nullptr);
  h.StepSeconds(0.5);
  EXPECT_EQ(Prefs::GetLevel(), 1) << "the rise waits a second";
  // Falls half a second into the one-second wait. The refresh must neither cancel the pending rise
  // nor start a second one.
  stats->LoadPerfilImage();  // a sign-in refreshes the profile during the wait
  h.StepSeconds(0.7);
  // About 1.2 seconds after the profile was shown, so this refresh comes after the wait instead of
  // during it.
  stats->LoadPerfilImage();
  h.StepSeconds(1.5);
  EXPECT_EQ(Prefs::GetLevel(), 3);
  // Two levels gained, from 1 to 3, and two refreshes on the way still make one popup, which names
  // the final level.
  EXPECT_EQ(stats->levelUpsShown, 1);
  PanelNewLevel* panel = h.FindComponent<PanelNewLevel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->level, 3);
  EXPECT_EQ(stats->txtExperience->text, "7 /21");
  h.StepSeconds(3);
  EXPECT_EQ(stats->levelUpsShown, 1) << "the refresh after the rise finds nothing more";
  // The popup itself is the button: a press anywhere on it that reaches its object closes it.
  ASSERT_TRUE(h.Press(panel->gameObject()));
  h.Step();
  EXPECT_EQ(h.FindComponent<PanelNewLevel>(), nullptr);
}

TEST(MenuMain, AStoredLevelAboveTheBadgesShowsTheLastBadgeAndNoRiseBelowIt) {
  ScreenHarness h;
  Prefs::SetLevel(151);
  // 6 is below the 7 that even the first level takes, so the experience gives no reason for a
  // rise.
  Prefs::SetExperience(6);
  h.Load("GameMenu");
  h.StepSeconds(0.6);
  MenuMainController::instance()->UpdatePanels(2);
  // Longer than the one second a rise waits, so a wrong one would have shown by now.
  h.StepSeconds(2);
  EXPECT_EQ(Prefs::GetLevel(), 151);
  EXPECT_EQ(StatsController::instance()->levelUpsShown, 0);
}

TEST(MenuMain, ANameIsCheckedBeforeItIsAskedFor) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {{"  ", false}, {"Zé", false}, {"Zé da Silva", true}, {"João", true},
                        {"Um nome comprido demais pra caber", false}};
  // ValidateName returns an empty string for a name it accepts. "Zé" has two characters but three
  // bytes in UTF-8, and "João" has four characters, so the cases near the lower limit use accented
  // letters. The last name has 33 characters and is too long.
  for (const Case& c : cases) EXPECT_EQ(StatsController::ValidateName(c.name).empty(), c.ok) << c.name;
}

TEST(MenuMain, SettingsPersistAcrossARestart) {
  // Both runs use this one directory. The inner scope destroys the first harness before the second
  // opens the store, so what the second run sees has been through the disk.
  const std::string store = ScreenHarness::NewStoreDirectory();
  {
    ScreenHarnessOptions o;
    o.storeDirectory = store;
    Menu m(o);
    m.h.StepSeconds(0.6);
    m.menu->UpdatePanels(6);
    m.h.StepSeconds(0.6);
    ConfigController* config = ConfigController::instance();
    ASSERT_TRUE(m.h.IsShown("MenuCanvas/PanelSettings"));
    config->sliderVolume->SetValue(0.3f);
    // The sound starts on in a new store, so a single press switches it off.
    ASSERT_TRUE(m.h.Press("MenuCanvas/PanelSettings/SoundOn"));
    EXPECT_FALSE(Prefs::GetSoundOn());
    EXPECT_FALSE(config->sliderVolume->interactable) << "no volume while the sound is off";
    // Nine taps on the version do nothing; the tenth opens the test screen.
    int opened = 0;
    // The callback is static and captures a local by reference, so it is cleared below before that
    // local goes out of scope.
    ConfigController::openTestSuite = [&opened] { ++opened; };
    for (int i = 0; i < 9; ++i) m.h.Press("MenuCanvas/PanelSettings/Version");
    EXPECT_EQ(opened, 0);
    m.h.Press("MenuCanvas/PanelSettings/Version");
    EXPECT_EQ(opened, 1);
    ConfigController::openTestSuite = nullptr;
    m.h.CloseApplication();
  }
  ScreenHarnessOptions o;
  o.storeDirectory = store;
  Menu m(o);
  EXPECT_FALSE(Prefs::GetSoundOn());
  EXPECT_FLOAT_EQ(Prefs::GetVolume(), 0.3f);
  m.h.StepSeconds(0.6);
  m.menu->UpdatePanels(6);
  // The panel is opened afresh in the second run, so the toggle and the slider show what was
  // loaded from the store.
  m.h.StepSeconds(0.6);
  EXPECT_FALSE(ConfigController::instance()->soundOn->isOn());
  EXPECT_FLOAT_EQ(ConfigController::instance()->sliderVolume->value(), 0.3f);
  // Sign-out links are for guests only.
  EXPECT_FALSE(m.h.IsShown("MenuCanvas/PanelSettings/ConnectFacebook"));
  // The test made the directory itself, so it also removes it.
  std::filesystem::remove_all(store);
}

// A board of `count` entries this week and last week.
std::shared_ptr<RankingCache> Board(int count) {
  // Positions count from 0 and names from 1: entry 0 is "Now 1" with 100 points, and entry 4 is
  // "Now 5" with 96. The prefixes differ so that a test can tell this week's list from last
  // week's.
  auto cache = std::make_shared<RankingCache>();
  for (int i = 0; i < count; ++i)
    for (auto* list : {&cache->currentEntries, &cache->lastEntries}) {
      auto e = std::make_shared<RankEntry>();
      e->DisplayName = (list == &cache->lastEntries ? "Last " : "Now ") + std::to_string(i + 1);
      e->Position = i;
      e->StatValue = 100 - i;
      e->AvatarCachedUrl = e->AvatarCachedCustom = true;
      list->push_back(e);
    }
  // 53 hours are 2 days and 5 hours. The extra ten minutes keep the text at "5 horas" while the
  // test takes its time.
  cache->nextReset = WallClock::Now() + std::chrono::hours(53) + std::chrono::minutes(10);
  return cache;
}

TEST(MenuMain, TheBoardWithThePlayerInsideAndOutsideTheTopAndAtZero) {
  Menu m;
  LeaderboardPanel::rankingCache = Board(5);
  Prefs::SetNickname("Jogadora");
  LeaderboardPanel* board = LeaderboardPanel::instance();
  // The row count stays 20 whatever the size of the board, so a board of five leaves fifteen
  // placeholders.
  ASSERT_EQ(board->listPlayers.size(), 20u);

  struct Case {
    int rank, score;
    bool ownRow;
    const char* place;
  };
  // Stored ranks count from 0, so 24 reads "25". Rank 2 with points lies inside the top and needs
  // no row of its own. Rank 3 with a score of 0 gets one all the same, and so does -1. The "-"
  // only tells the loop below to skip the place text.
  const Case cases[] = {{2, 10, false, ""}, {24, 40, true, "25"}, {3, 0, true, "4"}, {-1, 0, true, "-"}};
  for (const Case& c : cases) {
    Prefs::SetRank(c.rank);
    Prefs::SetScore(c.score);
    m.menu->UpdatePanels(7);
    m.h.Step();
    // The row may not exist yet, so the pointer is tested before its object is asked whether it is
    // active.
    const bool shown = board->outsidePlayerRank && board->outsidePlayerRank->gameObject()->activeSelf();
    EXPECT_EQ(shown, c.ownRow) << "rank " << c.rank << " score " << c.score;
    if (c.ownRow && shown) {
      if (std::string(c.place) != "-") EXPECT_EQ(board->outsidePlayerRank->txtRank->text, c.place);
      EXPECT_EQ(board->outsidePlayerRank->txtName->text, "Jogadora");
    }
  }
  // Five entries: places 1-5 filled (numbers from 4 on), then placeholders.
  EXPECT_EQ(board->listPlayers[0]->txtName->text, "Now 1");
  EXPECT_EQ(board->listPlayers[0]->txtRank->text, "");
  EXPECT_EQ(board->listPlayers[3]->txtRank->text, "4");
  EXPECT_EQ(board->listPlayers[5]->txtName->text, "Competidor 6");
  EXPECT_EQ(board->listPlayers[19]->txtName->text, "Competidor 20");
  EXPECT_EQ(board->listPlayers[19]->txtScore->text, "0 Pontos");
  EXPECT_EQ(board->remainTimeText->text, "Tempo Restante:2 dias 5 horas.");

  // The same button switches both ways: the first press goes to last week and the second comes
  // back.
  ASSERT_TRUE(m.h.Press("LeaderboardCanvas/background/Panel/LastWeek"));
  EXPECT_EQ(board->title->text, "Ranking semana passada!");
  EXPECT_EQ(board->lastWeekShowButtonText->text, "Semana Corrente");
  EXPECT_EQ(board->listPlayers[0]->txtName->text, "Last 1");
  ASSERT_TRUE(m.h.Press("LeaderboardCanvas/background/Panel/LastWeek"));
  EXPECT_EQ(board->title->text, "Ranking essa semana!");
  LeaderboardPanel::rankingCache = nullptr;
}

// The bottom bar's labels share one casing in every language: a capital,
// then small letters (no "SHOP" beside "Cup").
TEST(MenuMain, TheBottomBarsLabelsShareOneCasingInEveryLanguage) {
  for (SystemLanguage language : {SystemLanguage::Portuguese, SystemLanguage::English, SystemLanguage::Spanish}) {
    ScreenHarnessOptions o;
    o.language = language;
    Menu m(o);
    std::vector<std::string> paths;
    // The five labels of the bar and the free coins label make six per language, 18 in all.
    for (int i = 0; i < 5; ++i) paths.push_back(kBar + std::to_string(i) + "/Text");
    paths.push_back("MenuCanvas/FreeCoinsButton/Text");
    for (const std::string& path : paths) {
      engine::Object* o = m.h.Find(path);
      ASSERT_NE(o, nullptr) << path;
      // Taken as it is displayed, after translation, since the casing may differ between
      // languages.
      const std::string shown = engine::TextTranslation::Shown(*o->GetComponent<engine::Text>());
      SCOPED_TRACE(std::string(SystemLanguages::Name(language)) + " " + path + ": " + shown);
      ASSERT_FALSE(shown.empty());
      // Looks at the first byte only, so this expects labels that begin with a plain unaccented
      // capital. The cast is needed because isupper is undefined for negative values.
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(shown[0])));
      EXPECT_FALSE(engine::Utf8::IsAllUpper(shown));
    }
  }
}

// The rows are filled while the panel is hidden, so opening it makes nothing new.
TEST(MenuMain, ABoardThatCameIsInItsRowsBeforeItOpens) {
  Menu m;
  Prefs::SetRank(1);
  Prefs::SetScore(10);
  LeaderboardPanel::rankingCache = Board(5);
  // One frame with the panel still closed is all the rows get.
  m.h.Step();
  LeaderboardPanel* board = LeaderboardPanel::instance();
  EXPECT_FALSE(board->IsShown());
  EXPECT_EQ(board->listPlayers[0]->txtName->text, "Now 1");
  EXPECT_EQ(board->listPlayers[5]->txtName->text, "Competidor 6");
  EXPECT_EQ(board->remainTimeText->text, "Tempo Restante:2 dias 5 horas.");
  // A new rank of the player's is filled in too.
  Prefs::SetRank(30);
  m.h.Step();
  ASSERT_NE(board->outsidePlayerRank, nullptr);
  // Rank 30 lies beyond the 20 rows and counts from 0, so the player's own row reads "31".
  EXPECT_EQ(board->outsidePlayerRank->txtRank->text, "31");
  LeaderboardPanel::rankingCache = nullptr;
}

TEST(MenuMain, ABoardThatNeverComesIsSaidInWordsNotWaitedForEver) {
  Menu m;
  LeaderboardPanel::rankingCache = nullptr;
  m.menu->UpdatePanels(7);
  // A second of stepping after the request: by then the message must have replaced the wait.
  m.h.StepSeconds(1);
  EXPECT_FALSE(LeaderboardPanel::instance()->IsShown()) << "signed out: no board to wait for";
  EXPECT_TRUE(m.h.IsShown("MessageManager/background"));
  EXPECT_EQ(m.h.TextOf("MessageManager/background/Panel/Title"), LeaderboardPanel::kSignedOut);
}

TEST(MenuMain, RemainingTimeReadsDaysThenHours) {
  const DateTime now = WallClock::Now();
  // The current time is passed in, so the result does not depend on when the test runs. A reset
  // time already past gives zeros and not negative numbers.
  EXPECT_EQ(LeaderboardPanel::RemainTimeText(now + std::chrono::hours(2 * 24 + 5), now), "Tempo Restante:2 dias 5 horas.");
  EXPECT_EQ(LeaderboardPanel::RemainTimeText(now - std::chrono::hours(1), now), "Tempo Restante:0 dias 0 horas.");
}

}  // namespace
}  // namespace truco

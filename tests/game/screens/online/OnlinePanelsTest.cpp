/*
 * Drives the online lobby and the chat button through their real screens, pressing controls by
 * path as a player would. The lobby tests share a fixture that loads the sample rooms, steps three
 * frames and then takes the lobby instance. From there a search text, a chip press or a room list
 * update changes what the lobby shows, and the tests read it back as a sorted list of creator
 * names. The chat test loads its own screen and replaces the send callback, so the phrases land in
 * a local vector.
 */
#include "game/screens/online/OnlineLobby.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/match/rules/MatchConfig.h"
#include "game/online/OnlineKeys.h"
#include "game/screens/GameScreens.h"
#include "game/screens/online/ChatInline.h"
#include "game/screens/online/CreateTablePanel.h"
#include "game/screens/online/OnlineLobbyScreen.h"
#include "game/state/Prefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

using Names = std::vector<std::string>;

// Registers the review screens on top of the game's own, because the tests below load
// "OnlineRooms" and "OnlineChat" by name. Each harness built with these options gets its own
// registration through the callback.
ScreenHarnessOptions WithReviewScreens() {
  ScreenHarnessOptions o;
  o.registerScreens = [](engine::SceneManager& scenes) {
    GameScreens::Register(scenes);
    OnlineLobbyScreen::RegisterReviewScreens(scenes);
  };
  return o;
}

// The sample lobby: Zé Carlos 1x1 bo1 Paulista, Mariana 2x2 bo3 limpo,
// Toninho 2x2 bo1 Mineiro (full), Bia Lopes 3x3 bo5 Paulista, Rafa 2x2 bo1 Mineiro.
class SampleLobby : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Load("OnlineRooms");
    h.Step(3);
    lobby = OnlineLobby::instance();
    ASSERT_NE(lobby, nullptr);
  }
  Names Shown() const {
    Names shown;
    // Each shown room is looked up in the cache with at(), which throws when the key is absent, so
    // a row whose room has left the cache fails the test instead of passing unnoticed.
    for (const std::string& room : lobby->ShownRooms()) shown.push_back(lobby->cachedRoomList.at(room).customProperties.at(online::kPlayer).AsText());
    // Sorting takes the on-screen order out of the comparison, so expected lists must be written
    // in byte order: "Bia Lopes" comes first and "Zé Carlos" last.
    std::sort(shown.begin(), shown.end());
    return shown;
  }
  ScreenHarness h{WithReviewScreens()};
  OnlineLobby* lobby = nullptr;
  const std::string kFilters = "LobbyCanvas/Filters/";
};

TEST_F(SampleLobby, SearchKeepsTheTablesWhoseCreatorContainsItIgnoringCase) {
  const struct {
    const char* search;
    Names shown;
  } cases[] = {{"", {"Bia Lopes", "Mariana", "Rafa", "Toninho", "Zé Carlos"}},
               {"RA", {"Rafa"}},
               {"lo", {"Bia Lopes", "Zé Carlos"}},
               {"zé", {"Zé Carlos"}},
               {"nobody", {}}};
  for (const auto& c : cases) {
    // No frame is stepped between the new text and the check, so the list has to be filtered again
    // within SetText itself.
    lobby->inputSearch->SetText(c.search);
    EXPECT_EQ(Shown(), c.shown) << c.search;
  }
}

TEST_F(SampleLobby, FiltersCombineAndPressingTheActiveOneAgainClearsIt) {
  // The filters narrow one another. Two a side leaves Mariana, Rafa and Toninho, and Modalidade 3
  // then drops Mariana, whose table is limpo.
  ASSERT_TRUE(h.Press(kFilters + "Players/Option2"));
  EXPECT_EQ(Shown(), (Names{"Mariana", "Rafa", "Toninho"}));
  ASSERT_TRUE(h.Press(kFilters + "Modalidade/Option3"));
  EXPECT_EQ(Shown(), (Names{"Rafa", "Toninho"}));
  ASSERT_TRUE(h.Press(kFilters + "Rodadas/Option2"));  // best of 3
  // Both remaining tables are single games, so asking for best of 3 leaves nothing.
  EXPECT_EQ(Shown(), Names{});
  ASSERT_TRUE(h.Press(kFilters + "Rodadas/Option2"));
  // Zero stands for no filter in both melhorde and players.
  EXPECT_EQ(lobby->melhorde, 0);
  ASSERT_TRUE(h.Press(kFilters + "Players/Option2"));
  EXPECT_EQ(lobby->players, 0);
  // Clearing the players filter leaves the Modalidade one in force, which is why Mariana stays
  // hidden.
  EXPECT_EQ(Shown(), (Names{"Rafa", "Toninho"}));
  // Another chip of a group replaces its filter.
  ASSERT_TRUE(h.Press(kFilters + "Modalidade/Option2"));
  EXPECT_EQ(Shown(), (Names{"Mariana"}));
}

TEST_F(SampleLobby, ListKeepsOpenOrdinaryTablesOnly) {
  rooms::RoomInfo cup;
  cup.name = "cup-room";
  cup.maxPlayers = 8;
  cup.customProperties = {{online::kPlayer, std::string("Copa")}, {online::kWorldCup, true}};
  rooms::RoomInfo gone;
  // A removal is matched by room name alone: this entry carries no creator, yet sample-1, the
  // table of Zé Carlos, disappears.
  gone.name = "sample-1";
  gone.removedFromList = true;
  // An update is merged into the cache, not taken as the whole list: the sample rooms it doesn't
  // mention stay, while the world cup room is never listed.
  lobby->OnRoomListUpdate({cup, gone});
  EXPECT_EQ(Shown(), (Names{"Bia Lopes", "Mariana", "Rafa", "Toninho"}));
  EXPECT_FALSE(h.IsShown("LobbyCanvas/NoGames"));
  std::vector<rooms::RoomInfo> closing;
  // The closed copies are gathered first and handed over after the loop, since the update erases
  // entries from the very map being walked here.
  for (const auto& [name, info] : lobby->cachedRoomList) {
    rooms::RoomInfo c = info;
    c.isOpen = false;
    closing.push_back(c);
  }
  lobby->OnRoomListUpdate(closing);
  EXPECT_TRUE(lobby->cachedRoomList.empty());
  EXPECT_TRUE(h.IsShown("LobbyCanvas/NoGames"));
}

TEST_F(SampleLobby, JoinTakesTheOnlyTableListedAndASecondClickJoinsTheSelectedOne) {
  // With a single match and nothing selected, Join picks that row by itself: "rafa" leaves only
  // sample-5.
  lobby->inputSearch->SetText("rafa");
  ASSERT_TRUE(h.Press("LobbyCanvas/Bottom/Join"));
  EXPECT_EQ(lobby->currentSelected, "sample-5");
  lobby->inputSearch->SetText("");
  ASSERT_TRUE(h.Press("LobbyCanvas/Rooms/Viewport/Content/sample-2"));
  EXPECT_EQ(lobby->currentSelected, "sample-2");
  EXPECT_TRUE(lobby->joinButton->interactable);
}

TEST_F(SampleLobby, CreatePanelShowsTheStakeAndHandsOverTheChosenTable) {
  std::optional<MatchConfig> chosen;
  ASSERT_TRUE(h.Press("LobbyCanvas/Bottom/Create"));
  ASSERT_TRUE(lobby->createPanel->IsOpen());
  // The callback writes to a local by reference, so it may only fire while this test runs. It
  // replaces whatever handler the panel had.
  lobby->createPanel->onConfirm = [&](const MatchConfig& c) { chosen = c; };
  const std::string box = "LobbyCanvas/CreateTable/Box/";
  ASSERT_TRUE(h.Press(box + "Players/Option3"));
  ASSERT_TRUE(h.Press(box + "Modalidade/Option3"));
  ASSERT_TRUE(h.Press(box + "Rodadas/Option3"));
  EXPECT_EQ(h.TextOf(box + "Stake"), "Aposta: 500 moedas por jogador");
  ASSERT_TRUE(h.Press(box + "Confirm"));
  ASSERT_TRUE(chosen);
  // Option numbers match the value for players and Modalidade, but not for rounds, where the third
  // option means best of 5 and the second best of 3.
  EXPECT_EQ(chosen->qntPlayers, 3);
  EXPECT_EQ(chosen->modalidade, 3);
  EXPECT_EQ(chosen->melhorDe, 5);
  // Confirming also stores the choice in the preferences, besides passing it to the callback.
  EXPECT_EQ(Prefs::GetMelhorDe(), 5);
  // The quick game's table: two against two, one game; only the variant is chosen.
  lobby->createPanel->Open(true);
  h.Step();
  EXPECT_FALSE(h.IsShown(box + "Players"));
  ASSERT_TRUE(h.Press(box + "Modalidade/Option2"));
  ASSERT_TRUE(h.Press(box + "Confirm"));
  // The same variable is overwritten by the second confirm, so 2, 2 and 1 show that the earlier 3,
  // 3 and 5 don't leak into the quick game.
  EXPECT_EQ(chosen->qntPlayers, 2);
  EXPECT_EQ(chosen->modalidade, 2);
  EXPECT_EQ(chosen->melhorDe, 1);
}

TEST(ChatInlineTest, APhraseGoesAsItsIndexAndTheButtonRestsTenSeconds) {
  ScreenHarness h(WithReviewScreens());
  h.Load("OnlineChat");
  h.Step(3);
  ChatInline* chat = h.FindComponent<ChatInline>();
  ASSERT_NE(chat, nullptr);
  std::vector<int> sent;
  chat->send = [&](int phrase) {
    sent.push_back(phrase);
    return true;
  };
  // The list starts hidden so that the first press opens it.
  chat->chatList->SetActive(false);
  const std::string button = "LobbyCanvas/WaitingRoom/Box/Chat";
  ASSERT_TRUE(h.Press(button));
  ASSERT_TRUE(h.IsShown(button + "/List"));
  ASSERT_TRUE(h.Press(button + "/List/Phrase2"));
  // The number in the phrase's object name is the index sent, counted from zero: Phrase2 sends 2,
  // and Phrase0 further down sends 0.
  EXPECT_EQ(sent, std::vector<int>{2});
  EXPECT_FALSE(h.IsShown(button + "/List"));
  h.Step();
  EXPECT_EQ(h.TextOf(button + "/Text"), "10 s");
  h.StepSeconds(5);
  EXPECT_EQ(h.TextOf(button + "/Text"), "5 s");
  EXPECT_FALSE(h.Press(button));  // resting: the list cannot open
  // Calling the handler directly goes round the button, so the rest period must be enforced in the
  // handler too: phrase 3 isn't sent.
  chat->OnClickChat(3);
  EXPECT_EQ(sent, std::vector<int>{2});
  // The extra tenth carries the total past ten seconds (5 + 5.1, plus one frame), so the check
  // doesn't sit right on the limit.
  h.StepSeconds(5.1);
  EXPECT_EQ(h.TextOf(button + "/Text"), "Mensagens");
  ASSERT_TRUE(h.Press(button));
  ASSERT_TRUE(h.Press(button + "/List/Phrase0"));
  EXPECT_EQ(sent, (std::vector<int>{2, 0}));
}

}  // namespace
}  // namespace truco

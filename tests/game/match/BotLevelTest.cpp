#include "game/match/BotLevel.h"

#include <gtest/gtest.h>

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/match/search/SearchBot.h"
#include "tests/game/screens/match/MatchHarness.h"

namespace truco::testing {
namespace {

TEST(BotLevel, StoredValuesOutsideTheLevelsReadAsNormal) {
  EXPECT_EQ(BotLevelOf(1), FACIL);
  EXPECT_EQ(BotLevelOf(3), DIFICIL);
  for (int v : {0, 2, 4, -1}) EXPECT_EQ(BotLevelOf(v), NORMAL) << v;
}

// The difficult level through the match screen's controller: partners and
// rivals search every decision they take with a choice, and the match ends
// without an error line.
TEST(BotLevel, TheDifficultLevelsBotsSearchAtTheTable) {
  engine::LogCapture log;
  MatchHarness m({.qntPlayers = 2, .melhorDe = 1, .modalidade = 1, .dificuldade = DIFICIL}, 3);
  ASSERT_TRUE(m.RunToEnd());
  EXPECT_EQ(m.tc().OfflineBotLevel(), DIFICIL);
  for (int seat = 2; seat <= 4; ++seat) {
    const PlayerBehaviour* p = m.tc().Seat(seat);
    ASSERT_TRUE(p->searchBot) << "seat " << seat;
    EXPECT_GT(p->searchBot->Searched(), 0) << "seat " << seat;
  }
  EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
}

TEST(BotLevel, TheEasyLevelsRivalsNeverCallByThemselves) {
  engine::LogCapture log;
  MatchHarness m({.qntPlayers = 1, .melhorDe = 3, .modalidade = 1, .dificuldade = FACIL}, 5);
  ASSERT_TRUE(m.RunToEnd());
  for (const std::string& e : m.recorder.events) {
    // A call by seat 2 would only come after its own raise answer, and the
    // easy level answers as the rule bots do, which never raise.
    EXPECT_EQ(e.rfind("call seat=2", 0), std::string::npos) << e;
  }
  EXPECT_EQ(m.tc().Seat(2)->searchBot, nullptr);
  EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
}

}  // namespace
}  // namespace truco::testing

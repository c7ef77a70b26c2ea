/*
 * Plays knockout cups of sixteen teams and checks who stands in each round. A match result travels
 * through Prefs: the won flag and the update flag are set, Advance takes them up, and the static
 * queries of CupBracket then show the new round. Only the coin belongs to the bracket object; the
 * cup itself outlives it in the stored state, so each test starts from a new default store.
 */
#include "game/cup/CupBracket.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "game/state/Prefs.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

using engine::KeyValueStore;

class CupBracketTest : public ::testing::Test {
 protected:
  void SetUp() override { KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{})); }
  void TearDown() override { KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{})); }

  // A cup match ends: the match end sets the won flag, the menu advances.
  void PlayMatch(bool won) {
    // Both flags must be set before Advance: the first says how the match ended, the second that a
    // result is waiting.
    Prefs::SetVenceuCopa(won);
    Prefs::SetUpdateCopa(true);
    ASSERT_TRUE(bracket_.Advance());
  }

  // The seed matters: the loss test expects team 2 to fall in its quarter-final, so another seed
  // or another order of draws can break it.
  std::mt19937 engine_{2026};
  CupBracket bracket_{[this] { return static_cast<int>(engine_() & 1u); }};
};

TEST_F(CupBracketTest, AWholeCupWonAdvancesOneRoundPerMatchAndEndsWithTeamOne) {
  CupBracket::Begin();
  EXPECT_EQ(CupBracket::Opponent(), 2);
  EXPECT_EQ(CupBracket::Lights()[16], 1);
  for (int round = 2; round <= CupBracket::kOver; ++round) {
    PlayMatch(true);
    EXPECT_EQ(Prefs::GetRound(), round);
    const auto slots = CupBracket::Slots(round);
    EXPECT_EQ(slots[0], 1) << "round " << round;
    // Teams left halve each round: 8 in round 2, 4 in round 3, 2 in round 4 and 1 winner in round
    // 5.
    const int count = round == 5 ? 1 : 16 >> (round - 1);
    const auto before = CupBracket::Slots(round - 1);
    // Slot 1 is already known to hold team 1. Slot k is fed by zero-based places 2k-2 and 2k-1, so
    // slot 2 takes its team from places 2 and 3.
    for (int k = 2; k <= count; ++k) {
      // Each slot's team came from its two slots of the round before.
      const int team = slots[static_cast<size_t>(k - 1)];
      EXPECT_TRUE(team == before[static_cast<size_t>(2 * k - 2)] || team == before[static_cast<size_t>(2 * k - 1)])
          << "round " << round << " slot " << k;
    }
    const auto lights = CupBracket::Lights();
    int lit = 0;
    // A team's light holds the furthest round it reached, so counting lights at or above this
    // round must give the number of teams still in.
    for (int team = 1; team <= 16; ++team) lit += lights[static_cast<size_t>(team)] >= round ? 1 : 0;
    EXPECT_EQ(lit, count);
    EXPECT_EQ(lights[1], round);
    if (round < CupBracket::kOver) EXPECT_NE(CupBracket::Opponent(), 1);
  }
  EXPECT_TRUE(CupBracket::PlayerWon());
  EXPECT_FALSE(Prefs::GetUpdateCopa());
  Prefs::SetUpdateCopa(true);  // nothing follows the final, whatever is reported
  EXPECT_FALSE(bracket_.Advance());
  EXPECT_EQ(Prefs::GetRound(), CupBracket::kOver);
  CupBracket::Reset();
  EXPECT_EQ(Prefs::GetRound(), 0);
  EXPECT_EQ(CupBracket::Lights()[1], 0);
  EXPECT_EQ(CupBracket::Slots(2)[0], 0);
}

TEST_F(CupBracketTest, ALossPlaysTheRestOfTheCupOutAtOnceWithoutTeamOne) {
  CupBracket::Begin();
  PlayMatch(false);
  EXPECT_EQ(Prefs::GetRound(), CupBracket::kOver);
  EXPECT_EQ(CupBracket::Slots(2)[0], 2);  // the opponent went through
  for (int round = 2; round <= CupBracket::kOver; ++round) {
    for (int team : CupBracket::Slots(round)) EXPECT_NE(team, 1) << "round " << round;
  }
  // Team 2 then loses its quarter-final: the semi's first slot is the quarter's second.
  EXPECT_EQ(CupBracket::Slots(3)[0], CupBracket::Slots(2)[1]);
  EXPECT_FALSE(CupBracket::PlayerWon());
  EXPECT_EQ(CupBracket::Lights()[1], 1);
}

TEST_F(CupBracketTest, ALossInTheSemiFinalStillFillsTheFinalAndTheWinner) {
  CupBracket::Begin();
  PlayMatch(true);
  PlayMatch(true);
  PlayMatch(false);
  EXPECT_EQ(Prefs::GetRound(), CupBracket::kOver);
  // Two wins carry team 1 to round 3 and the light stays there, though the cup itself runs on to
  // its end.
  EXPECT_EQ(CupBracket::Lights()[1], 3);
  EXPECT_NE(CupBracket::Slots(4)[0], 0);
  EXPECT_NE(Prefs::GetWinner(), 1);
  EXPECT_NE(Prefs::GetWinner(), 0);
}

TEST_F(CupBracketTest, TheSameCoinGivesTheSameCup) {
  auto play = [](unsigned seed) {
    // A new store for each run, so that the second cup can't inherit slots from the first and only
    // the seed decides.
    KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
    std::mt19937 engine(seed);
    CupBracket bracket([&engine] { return static_cast<int>(engine() & 1u); });
    CupBracket::Begin();
    Prefs::SetVenceuCopa(false);
    Prefs::SetUpdateCopa(true);
    bracket.Advance();
    return std::array{CupBracket::Slots(2), CupBracket::Slots(3), CupBracket::Slots(4)};
  };
  EXPECT_EQ(play(5), play(5));
}

}  // namespace
}  // namespace truco

#include "game/screens/match/MatchView.h"

#include <gtest/gtest.h>

#include "tests/game/screens/match/MatchScreenFixture.h"

namespace truco::testing {
namespace {

TEST(MatchScreenshot, ThreeAgainstThreeMidHand) {
  MatchScreenFixture f({.qntPlayers = 3, .melhorDe = 3, .modalidade = 1, .seed = 7});
  ASSERT_TRUE(f.RunUntil([&] { return f.TableReady() && f.LocalTurn() && f.view->listCardsOnTableObjs.size() >= 2; }));
  f.Frames(30);
  f.Screenshot("match-3x3-midhand.png");
  // The smallest window the table is meant to stay readable in.
  f.SetOutputSize(1280, 720);
  f.Screenshot("match-3x3-midhand-1280x720.png");
}

// Mineiro has no turned card: the deck lies alone.
TEST(MatchScreenshot, OneAgainstOneMineiro) {
  MatchScreenFixture f({.qntPlayers = 1, .melhorDe = 5, .modalidade = 3, .seed = 2});
  ASSERT_TRUE(f.RunUntil([&] { return f.TableReady() && f.LocalTurn(); }));
  f.Frames(30);
  for (auto& ref : f.view->listDeckCardsObjs) EXPECT_NE(ref->name(), "Vira");
  f.Screenshot("match-1x1-mineiro.png");
}

}  // namespace
}  // namespace truco::testing

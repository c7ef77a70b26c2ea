/*
 * Checks how the cards a player cannot see are worked out and dealt at random to the other hands:
 * no card twice, an even spread, and the same deal from the same seed.
 */
#include "game/match/search/HiddenCards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace truco {
namespace {

TEST(HiddenCardsTest, UnseenKeepsDeckOrderAndDropsOnlyWhatWasSeen) {
  const std::vector<int> deck = {5, 3, 9, 1, 7};
  // 42 is not in the deck and is simply ignored.
  const std::vector<int> seen = {9, 5, 42};
  EXPECT_EQ(HiddenCards::Unseen(deck, seen), (std::vector<int>{3, 1, 7}));
}

TEST(HiddenCardsTest, ADealUsesEveryUnseenCardAtMostOnceAndIsUniform) {
  std::vector<int> unseen(10);
  std::iota(unseen.begin(), unseen.end(), 0);
  // A count of zero still yields a hand, an empty one, so positions match the counts.
  const std::vector<int> counts = {3, 2, 0};
  engine::Random rng(5);
  std::vector<int> firstCard(10, 0);
  for (int trial = 0; trial < 20000; ++trial) {
    const auto hands = HiddenCards::Deal(unseen, counts, rng);
    ASSERT_EQ(hands.size(), 3u);
    ASSERT_EQ(hands[0].size(), 3u);
    ASSERT_EQ(hands[1].size(), 2u);
    EXPECT_TRUE(hands[2].empty());
    std::vector<int> all = hands[0];
    all.insert(all.end(), hands[1].begin(), hands[1].end());
    std::sort(all.begin(), all.end());
    ASSERT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
    firstCard[hands[0][0]]++;
  }
  // 20000 deals over 10 cards give about 2000 each; the fixed seed makes the result repeatable.
  for (int n : firstCard) EXPECT_NEAR(n, 2000, 200);
}

TEST(HiddenCardsTest, SameDrawsGiveTheSameDeal) {
  const std::vector<int> unseen = {4, 8, 15, 16, 23, 42};
  const std::vector<int> counts = {2, 2};
  engine::Random a(77), b(77);
  EXPECT_EQ(HiddenCards::Deal(unseen, counts, a), HiddenCards::Deal(unseen, counts, b));
}

}  // namespace
}  // namespace truco

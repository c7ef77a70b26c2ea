/*
 * Checks the arithmetic that turns seat numbers, seat indexes and team numbers between the
 * server's frame and that of one client, which sees itself as seat 1. A table of worked cases goes
 * through one dispatcher, a sweep over table sizes and positions then checks the round trips, and
 * whole team lists and score pairs come last.
 */
#include "game/online/SeatRotation.h"

#include <gtest/gtest.h>

namespace truco {
namespace {

// One row per conversion asked of a table of N seats seen from server position P.
struct Case {
  int n, p;
  const char* op;
  int in, out;
};

int Convert(const SeatRotation& r, const std::string& op, int in) {
  if (op == "number") return r.RotateNumber(in);
  if (op == "numberInverse") return r.RotateNumberInverse(in);
  if (op == "index") return r.RotateIndex(in);
  if (op == "indexInverse") return r.RotateIndexInverse(in);
  if (op == "team") return r.RotateTeam(in);
  // ADD_FAILURE marks the test failed without stopping it, so a value that no row expects still
  // has to be returned.
  ADD_FAILURE() << "unknown op " << op;
  return -99;
}

TEST(SeatRotationTest, ConvertsSeatsAndTeamsBetweenTheRoomAndTheClient) {
  const Case cases[] = {
      // N = 2, P = 2: the other seat is local 2 and the first hand's seat too.
      {2, 2, "number", 1, 2}, {2, 2, "number", 2, 1}, {2, 2, "index", 0, 1}, {2, 2, "indexInverse", 0, 1},
      {2, 2, "team", 1, 2}, {2, 2, "team", 2, 1}, {2, 2, "team", 0, 0},
      // N = 4, P = 3: server 3, 4, 1, 2 are local 1, 2, 3, 4; teams keep their numbers.
      {4, 3, "number", 3, 1}, {4, 3, "number", 4, 2}, {4, 3, "number", 1, 3}, {4, 3, "number", 2, 4},
      {4, 3, "numberInverse", 1, 3}, {4, 3, "numberInverse", 3, 1}, {4, 3, "team", 1, 1}, {4, 3, "team", 2, 2},
      // N = 6, P = 4.
      {6, 4, "number", 1, 4}, {6, 4, "numberInverse", 4, 1}, {6, 4, "indexInverse", 5, 2},
      {6, 4, "index", 3, 0}, {6, 4, "index", 0, 3}, {6, 4, "team", 1, 2}, {6, 4, "team", 0, 0},
      // P = 1 is the identity.
      {6, 1, "number", 5, 5}, {6, 1, "indexInverse", 5, 5}, {6, 1, "team", 2, 2},
  };
  for (const Case& c : cases) {
    SeatRotation r(c.n, c.p);
    EXPECT_EQ(Convert(r, c.op, c.in), c.out) << "N=" << c.n << " P=" << c.p << " " << c.op << "(" << c.in << ")";
  }
}

TEST(SeatRotationTest, EveryConversionIsUndoneByItsInverse) {
  for (int n : {2, 4, 6})
    for (int p = 1; p <= n; ++p) {
      SeatRotation r(n, p);
      EXPECT_EQ(r.RotateNumber(p), 1) << "own seat is local 1";
      for (int pos = 1; pos <= n; ++pos) {
        EXPECT_EQ(r.RotateNumberInverse(r.RotateNumber(pos)), pos);
        // Teams go by odd and even seats, so an even own position swaps them: with n=4 and p=2,
        // server seat 1 becomes local 4 and team 1 becomes 2.
        EXPECT_EQ(r.RotateTeam(pos % 2 == 1 ? 1 : 2), r.RotateNumber(pos) % 2 == 1 ? 1 : 2)
            << "a seat's team follows its number";
      }
      for (int j = 0; j < n; ++j) EXPECT_EQ(r.RotateIndexInverse(r.RotateIndex(j)), j);
    }
}

TEST(SeatRotationTest, TeamListsAndScoresSwapOnlyWhenTheFramesDiffer) {
  SeatRotation even(2, 2), odd(4, 3);
  std::vector<int> teams{1, 2, 1, 0};
  EXPECT_EQ(even.RotateTeams(teams), (std::vector<int>{2, 1, 2, 0}));
  // The same vector goes in again and comes back as it began: the second swap undoes the first,
  // while 0 stays 0. The checks depend on this order.
  EXPECT_EQ(even.RotateTeams(teams), (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(odd.RotateTeams(teams), (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(even.DecideTeam1Value(7, 3), 3);
  EXPECT_EQ(even.DecideTeam2Value(7, 3), 7);
  EXPECT_EQ(odd.DecideTeam1Value(7, 3), 7);
}

}  // namespace
}  // namespace truco

#pragma once
// The chance that team 1 wins the match from a score, were both teams equally
// strong: what the search scores a hand's end by. Points matter by what they
// do to the match, so a point at 0-0 weighs less than the point that reaches
// 12, a raise is worth more when behind, and a hand that ends the match is
// worth the match.
//
// Each hand goes to either team with even odds; its value follows a fixed
// spread over the truco levels (most hands are not raised), a special hand
// is worth its fixed value, and a fresh game is even.

#include <array>

namespace truco {

class MatchOdds {
 public:
  // `modalidade` 1..3 (3 Mineiro: base 2, raises 4, 6, 10, 12, the special
  // hand above 9 points); `melhorDe` 1, 3 or 5.
  MatchOdds(int modalidade, int melhorDe);

  // Points of the running game (12 or more ends it) and games already won.
  double Team1Wins(int time01Point, int time02Point, int games1, int games2) const;

 private:
  double GameOdds(int a, int b) const;
  double MatchFrom(int games1, int games2) const;

  static constexpr int kPoints = 12;
  std::array<std::array<double, kPoints>, kPoints> game_{};
  int gamesToWin_ = 1;
};

}  // namespace truco

#include "game/match/search/MatchOdds.h"

#include <algorithm>

namespace truco {
namespace {

struct HandValue {
  int points;
  double chance;
};

// How often a hand ends at each truco level; the spread matters little,
// the shape (mostly base hands, few raises past the first) does.
constexpr std::array<double, 5> kLevelChance = {0.62, 0.28, 0.07, 0.02, 0.01};

}  // namespace

MatchOdds::MatchOdds(int modalidade, int melhorDe) {
  const bool mineiro = modalidade == 3;
  const std::array<int, 5> levels =
      mineiro ? std::array<int, 5>{2, 4, 6, 10, 12} : std::array<int, 5>{1, 3, 6, 9, 12};
  const int threshold = mineiro ? 10 : 11;  // the special hand from here on
  const int special = mineiro ? 4 : 3;
  gamesToWin_ = std::max(1, (melhorDe + 1) / 2);

  auto at = [&](int a, int b) {
    if (a >= kPoints) return 1.0;
    if (b >= kPoints) return 0.0;
    return game_[a][b];
  };
  // Points only grow, so fill from the highest total down.
  for (int total = 2 * (kPoints - 1); total >= 0; --total) {
    for (int a = std::min(total, kPoints - 1); a >= 0 && total - a < kPoints; --a) {
      const int b = total - a;
      const bool aSpecial = a >= threshold, bSpecial = b >= threshold;
      double odds = 0;
      if (aSpecial != bSpecial) {
        odds = 0.5 * (at(a + special, b) + at(a, b + special));
      } else if (aSpecial) {
        odds = 0.5 * (at(a + levels[0], b) + at(a, b + levels[0]));
      } else {
        for (int i = 0; i < 5; ++i) {
          odds += kLevelChance[i] * 0.5 * (at(a + levels[i], b) + at(a, b + levels[i]));
        }
      }
      game_[a][b] = odds;
    }
  }
}

double MatchOdds::GameOdds(int a, int b) const {
  if (a >= kPoints) return 1;
  if (b >= kPoints) return 0;
  return game_[std::max(a, 0)][std::max(b, 0)];
}

double MatchOdds::MatchFrom(int games1, int games2) const {
  if (games1 >= gamesToWin_) return 1;
  if (games2 >= gamesToWin_) return 0;
  return 0.5 * (MatchFrom(games1 + 1, games2) + MatchFrom(games1, games2 + 1));
}

double MatchOdds::Team1Wins(int time01Point, int time02Point, int games1, int games2) const {
  const double game = GameOdds(time01Point, time02Point);
  return game * MatchFrom(games1 + 1, games2) + (1 - game) * MatchFrom(games1, games2 + 1);
}

}  // namespace truco

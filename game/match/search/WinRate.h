#pragma once
// A win rate with its 95% confidence interval (Wilson's score interval,
// which stays inside [0, 1] and is fair for few matches or lopsided rates).

namespace truco {

struct WinRate {
  double rate = 0;
  double low = 0;
  double high = 0;

  // `wins` out of `matches`; all zero when there were no matches.
  static WinRate Of(long long wins, long long matches);
};

}  // namespace truco

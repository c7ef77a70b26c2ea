/*
 * Turns a win count into a rate and its Wilson bounds in one stateless call.
 */
#include "game/match/search/WinRate.h"

#include <algorithm>
#include <cmath>

namespace truco {

WinRate WinRate::Of(long long wins, long long matches) {
  if (matches <= 0) return {};
  constexpr double z = 1.959963984540054;  // two-sided 95%
  const double n = double(matches);
  // Clamping keeps p within [0, 1], so the square root below never sees a negative number.
  const double p = double(std::clamp(wins, 0LL, matches)) / n;
  // For 5 of 10 the centre is 0.5 and half about 0.26.
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  return {p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

}  // namespace truco

/*
 * Turns a time fraction into an eased fraction, and a curve's name into its enum value. Evaluate
 * clamps the time and picks the formula, leaving the elastic curves to helpers. Nothing is stored
 * between calls, so the result depends on the arguments alone.
 */
#include "platform/engine/tween/Easing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float InElastic(float t) {
  // The ends are pinned because the formula misses one of them: at t = 0 it gives about -0.0005
  // instead of 0.
  if (t <= 0 || t >= 1) return t <= 0 ? 0.f : 1.f;
  return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}

float OutElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.f : 1.f;
  return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

float InOutElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.f : 1.f;
  constexpr float c = 2 * kPi / 4.5f;
  // The halves meet at t = 0.5, where the sine is -1 and both formulas give 0.5.
  if (t < 0.5f) return -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2;
  return std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The second half mirrors the first: 0.25 gives 0.125 and 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    // Dips below 0 before rising: t = 0.5 gives about -0.088.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      // With u running from -1 to 0, the terms cancel to 0 at the start and leave 1 at the end.
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
      return t < 0.5f
                 ? (std::pow(2 * t, 2.f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                 : (std::pow(2 * t - 2, 2.f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOutElastic(t);
  }
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  std::string key;
  // tolower is undefined for negative values, which a plain char may hold, hence the cast.
  for (char ch : name) key += char(std::tolower(static_cast<unsigned char>(ch)));
  // "easeOutBack" and "outBack" both end up as "outback"; "ease" alone becomes empty and matches
  // nothing.
  if (key.starts_with("ease")) key = key.substr(4);
  static const std::pair<const char*, Ease> kNames[] = {
      {"linear", Ease::Linear},        {"inquad", Ease::InQuad},
      {"outquad", Ease::OutQuad},      {"inoutquad", Ease::InOutQuad},
      {"incubic", Ease::InCubic},      {"outcubic", Ease::OutCubic},
      {"inoutcubic", Ease::InOutCubic}, {"inback", Ease::InBack},
      {"outback", Ease::OutBack},      {"inoutback", Ease::InOutBack},
      {"inelastic", Ease::InElastic},  {"outelastic", Ease::OutElastic},
      {"inoutelastic", Ease::InOutElastic},
  };
  for (auto& [n, e] : kNames)
    if (key == n) return e;
  return std::nullopt;
}

}  // namespace engine

/*
 * Formats amounts with grouped thousands and wraps text in colour markup; floating-point amounts
 * are reduced to 64-bit integers first.
 */
#include "game/util/FormatterUtils.h"

#include <cmath>
#include <limits>

namespace truco {

std::string FormatterUtils::ToStringNumber(std::int64_t input) {
  // Work on the magnitude as unsigned so the smallest value has one too.
  const bool negative = input < 0;
  // Negates in unsigned arithmetic: -1234 gives 1234, and the smallest value gives 2^63, which a
  // signed negation could not hold.
  std::uint64_t magnitude = negative ? ~std::uint64_t(input) + 1 : std::uint64_t(input);
  std::string digits = std::to_string(magnitude);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) text += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    // A point goes in wherever a multiple of three digits remains: in 25000 that is before index
    // 2.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  return text;
}

std::string FormatterUtils::ToStringNumber(double input) {
  if (std::isnan(input)) return ToStringNumber(std::int64_t(0));
  constexpr double kMax = 9223372036854775807.0;  // rounds to 2^63
  // Both ends, infinities included, must be caught before the cast, which is undefined outside the
  // integer range.
  if (input >= kMax) return ToStringNumber(std::numeric_limits<std::int64_t>::max());
  if (input <= -kMax) return ToStringNumber(std::numeric_limits<std::int64_t>::min());
  return ToStringNumber(static_cast<std::int64_t>(std::trunc(input)));
}

std::string FormatterUtils::ToStringWithColor(std::string_view input, std::string_view color) {
  std::string text = "<color=";
  text += color;
  text += '>';
  text += input;
  text += "</color>";
  return text;
}

}  // namespace truco

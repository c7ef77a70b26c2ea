#pragma once
// Amounts and markup as the screens show them.

#include <cstdint>
#include <string>
#include <string_view>

namespace truco {

class FormatterUtils {
 public:
  // Thousands grouped with points, no decimals: 25000 -> "25.000",
  // -1234 -> "-1.234".
  static std::string ToStringNumber(std::int64_t input);
  // Truncated towards zero first (2999.9 -> "2.999"); NaN reads as 0 and
  // values beyond the integer range are held at its ends.
  static std::string ToStringNumber(double input);
  static std::string ToStringNumber(int input) { return ToStringNumber(std::int64_t(input)); }
  static std::string ToStringNumber(float input) { return ToStringNumber(double(input)); }

  // "<color=" color ">" text "</color>".
  static std::string ToStringWithColor(std::string_view input, std::string_view color);
};

}  // namespace truco

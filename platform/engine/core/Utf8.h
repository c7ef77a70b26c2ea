#pragma once
// The project's one UTF-8 reader: strict, as the standard has it. Overlong
// forms, surrogates, values past U+10FFFF and cut sequences are malformed.

#include <string_view>

namespace engine {

class Utf8 {
 public:
  // Decodes the code point at `i` and moves past it. On a malformed sequence
  // returns false and moves past one byte, so a reader may show U+FFFD and go on.
  static bool Next(std::string_view text, size_t& i, char32_t& codePoint);
  static bool IsValid(std::string_view text);
};

}  // namespace engine

#pragma once
// The project's one UTF-8 reader: strict, as the standard has it. Overlong
// forms, surrogates, values past U+10FFFF and cut sequences are malformed.
// Also letter case for the Latin letters our languages write ("ção" and
// "ÇÃO", "ñ" and "Ñ"), mapped only between letters of the same encoded
// length, so a position in a text is the same position in its other case.

#include <string>
#include <string_view>

namespace engine {

class Utf8 {
 public:
  // Decodes the code point at `i` and moves past it. On a malformed sequence
  // returns false and moves past one byte, so a reader may show U+FFFD and go on.
  static bool Next(std::string_view text, size_t& i, char32_t& codePoint);
  static bool IsValid(std::string_view text);
  // Write out one code point (U+FFFD for what is not one).
  static void Append(std::string& out, char32_t codePoint);

  // Basic Latin, Latin-1 and Latin Extended-A letters change case; anything
  // else (other scripts, malformed bytes) is kept as it is.
  static char32_t ToUpper(char32_t c);
  static char32_t ToLower(char32_t c);
  static std::string ToUpper(std::string_view text);
  static std::string ToLower(std::string_view text);
  // Whether the text has a cased letter and every cased letter is a capital.
  static bool IsAllUpper(std::string_view text);
};

}  // namespace engine

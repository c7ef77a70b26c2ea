/*
 * Decodes, checks, encodes and changes the case of UTF-8 text. Next is the one decoder:
 * validation, case mapping and the capitals test all step through text with it, and it moves
 * forward on failure too, so their loops end. The case functions for single code points hold the
 * letter rules, and the text versions apply them through MapText.
 */
#include "platform/engine/core/Utf8.h"

namespace engine {

// The caller must keep i below text.size(), as the lead byte is read unchecked. On failure
// codePoint is left untouched.
bool Utf8::Next(std::string_view text, size_t& i, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int extra;
  char32_t cp;
  if (lead < 0x80) {
    codePoint = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    ++i;
    return false;
  }
  // The last continuation byte sits at i + extra, so more than extra bytes must remain: a
  // three-byte form needs 3 left.
  if (text.size() - i <= size_t(extra)) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead is skipped, so a good character after a broken one is not lost: in E2 41 the
      // 41 is still read as "A".
      ++i;
      return false;
    }
    // Each continuation byte adds six bits: C3 A7 gives (3 << 6) | 0x27 = 0xE7, "ç".
    cp = (cp << 6) | (c & 0x3F);
  }
  // The smallest value that needs each length, indexed by extra. C0 80 decodes to 0, below 0x80,
  // so it is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  codePoint = cp;
  i += size_t(extra) + 1;
  return true;
}

bool Utf8::IsValid(std::string_view text) {
  char32_t cp = 0;
  for (size_t i = 0; i < text.size();)
    if (!Next(text, i, cp)) return false;
  return true;
}

void Utf8::Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

namespace {

// Latin Extended-A pairs capital and small letters as even and odd code
// points, in two runs; U+0130..U+0131 (the dotted and dotless i) and
// U+0138 (kra) have no partner of the same length and stay as they are.
bool PairedEvenOdd(char32_t c) {
  return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
}
bool PairedOddEven(char32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }

template <char32_t (*Map)(char32_t)>
std::string MapText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    char32_t cp = 0;
    if (!Utf8::Next(text, i, cp)) {
      // Malformed bytes are copied through one at a time.
      out.append(text.substr(start, i - start));
      continue;
    }
    const char32_t mapped = Map(cp);
    if (mapped == cp) out.append(text.substr(start, i - start));
    else Utf8::Append(out, mapped);
  }
  return out;
}

}  // namespace

char32_t Utf8::ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which sits among the small letters without being one; 0xD7, the
  // multiplication sign, is its counterpart in ToLower.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // The capital of ÿ lies outside Latin-1, so the offset of 32 does not reach it.
  if (c == 0xFF) return 0x178;
  // In these runs the capital is even, so clearing the low bit finds it: 0x101 becomes 0x100. In
  // the odd-even runs below, 0x13A becomes 0x139.
  if (PairedEvenOdd(c)) return c & ~char32_t(1);
  if (PairedOddEven(c)) return (c & 1) ? c : c - 1;
  return c;
}

char32_t Utf8::ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (PairedEvenOdd(c)) return c | 1;
  if (PairedOddEven(c)) return (c & 1) ? c + 1 : c;
  return c;
}

std::string Utf8::ToUpper(std::string_view text) {
  // The cast selects the code point overload, as the bare name is ambiguous.
  return MapText<static_cast<char32_t (*)(char32_t)>(&Utf8::ToUpper)>(text);
}

std::string Utf8::ToLower(std::string_view text) {
  return MapText<static_cast<char32_t (*)(char32_t)>(&Utf8::ToLower)>(text);
}

bool Utf8::IsAllUpper(std::string_view text) {
  bool cased = false;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    if (!Next(text, i, cp)) continue;
    if (ToUpper(cp) != cp) return false;  // a small letter
    // Digits, signs and malformed bytes decide nothing: "A1!" is all upper, while "123" has no
    // cased letter and gives false.
    if (ToLower(cp) != cp) cased = true;
  }
  return cased;
}

}  // namespace engine

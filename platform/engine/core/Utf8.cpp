#include "platform/engine/core/Utf8.h"

namespace engine {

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
  if (text.size() - i <= size_t(extra)) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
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

}  // namespace engine

/*
 * Pins down UTF-8 validation, stepwise reading, letter case and appending, then hex and URL-style
 * Base64. Expected values are mostly written out byte by byte, so the helpers are checked against
 * fixed data and not just against each other. Malformed input is part of the contract: reading
 * steps past it and case mapping leaves it in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/Encoding.h"
#include "platform/engine/core/Utf8.h"

namespace engine {
namespace {

TEST(Utf8Test, OnlyWellFormedTextPasses) {
  struct Case {
    const char* text;
    bool valid;
    const char* why;
  };
  const Case cases[] = {
      {"", true, "empty"},
      {"Jo\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x83\x8F", true, "two, three and four bytes"},
      {"\xC0\xAF", false, "overlong slash"},
      {"\xE0\x80\xAF", false, "overlong in three bytes"},
      {"\xF0\x80\x80\xAF", false, "overlong in four bytes"},
      {"\xED\xA0\x80", false, "a surrogate"},
      {"\xF4\x90\x80\x80", false, "past U+10FFFF"},
      {"ab\xE2\x82", false, "cut at the end"},
      {"\x80", false, "a lone continuation byte"},
      {"\xF8\x88\x80\x80\x80", false, "a five-byte form"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8::IsValid(c.text), c.valid) << c.why;
}

TEST(Utf8Test, AReaderStepsOverABadByteAndGoesOn) {
  // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
  // one.
  const std::string text = "\xC0\xAF" "a\xE2\x82\xAC";
  size_t i = 0;
  char32_t cp = 0;
  EXPECT_FALSE(Utf8::Next(text, i, cp));
  // A failed read moves on by one byte, not by the length the lead byte claims. The index goes 0,
  // 1, 2, then 3 after "a" and 6 after the three-byte character.
  EXPECT_EQ(i, 1u);
  EXPECT_FALSE(Utf8::Next(text, i, cp));
  ASSERT_TRUE(Utf8::Next(text, i, cp));
  EXPECT_EQ(cp, U'a');
  ASSERT_TRUE(Utf8::Next(text, i, cp));
  EXPECT_EQ(cp, U'\u20AC');
  EXPECT_EQ(i, text.size());
}

TEST(Utf8Test, LetterCaseCoversAccentsAndKeepsTheRest) {
  struct Case {
    const char* small;
    const char* capital;
  };
  const Case cases[] = {
      {"atenção", "ATENÇÃO"},
      {"¡atención! ¿añadir?", "¡ATENCIÓN! ¿AÑADIR?"},
      {"você é o próximo: 12 × 3", "VOCÊ É O PRÓXIMO: 12 × 3"},
      {"ÿ łódź", "Ÿ ŁÓDŹ"},
      {"naïve œuvre", "NAÏVE ŒUVRE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8::ToUpper(c.small), c.capital);
    EXPECT_EQ(Utf8::ToLower(c.capital), c.small);
    // Case mapping keeps the byte count, even where the two forms lie in different blocks: ÿ and Ÿ
    // take two bytes each.
    EXPECT_EQ(Utf8::ToUpper(c.small).size(), std::string(c.small).size());
  }
  // Letters without a capital of the same length, other scripts and bad bytes stay.
  EXPECT_EQ(Utf8::ToUpper("straße ı €"), "STRAßE ı €");
  EXPECT_EQ(Utf8::ToUpper("\xC0" "a\xE2\x82"), "\xC0" "A\xE2\x82");
  EXPECT_TRUE(Utf8::IsAllUpper("ATENÇÃO, 12!"));
  EXPECT_FALSE(Utf8::IsAllUpper("Atenção"));
  EXPECT_FALSE(Utf8::IsAllUpper("12 - 3")) << "no letter at all";
}

TEST(Utf8Test, AppendWritesWhatNextReads) {
  std::string out;
  for (char32_t cp : {U'a', U'\u00E7', U'\u20AC', U'\U0001F0CF'}) Utf8::Append(out, cp);
  // A surrogate has no UTF-8 form, so Append writes U+FFFD instead, the last three bytes expected
  // below.
  Utf8::Append(out, 0xD800);
  EXPECT_EQ(out, "a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x83\x8F\xEF\xBF\xBD");
}

TEST(EncodingTest, HexAndBase64UrlOfKnownBytes) {
  // The length is given explicitly because the first byte is zero and would end a C string at
  // once.
  EXPECT_EQ(Encoding::Hex(std::string("\x00\x7f\xab\xff", 4)), "007fabff");
  EXPECT_EQ(Encoding::Hex("\xab", true), "AB");
  // RFC 4648's vectors, without padding and with the URL alphabet.
  EXPECT_EQ(Encoding::Base64UrlEncode("foobar"), "Zm9vYmFy");
  // Five bytes are 40 bits, which need seven six-bit characters; padded Base64 would add one "=".
  EXPECT_EQ(Encoding::Base64UrlEncode("fooba"), "Zm9vYmE");
  // The 16 bits split into 62, 63 and, with two zero bits added, 60: "-", "_" and "8".
  EXPECT_EQ(Encoding::Base64UrlEncode("\xfb\xff"), "-_8");
  EXPECT_EQ(Encoding::Base64UrlDecode("-_8"), std::string("\xfb\xff"));
  EXPECT_FALSE(Encoding::Base64UrlDecode("Zm9v+mFy")) << "the standard alphabet's letters are refused";
}

}  // namespace
}  // namespace engine

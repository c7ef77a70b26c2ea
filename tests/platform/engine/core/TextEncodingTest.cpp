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
  const std::string text = "\xC0\xAF" "a\xE2\x82\xAC";
  size_t i = 0;
  char32_t cp = 0;
  EXPECT_FALSE(Utf8::Next(text, i, cp));
  EXPECT_EQ(i, 1u);
  EXPECT_FALSE(Utf8::Next(text, i, cp));
  ASSERT_TRUE(Utf8::Next(text, i, cp));
  EXPECT_EQ(cp, U'a');
  ASSERT_TRUE(Utf8::Next(text, i, cp));
  EXPECT_EQ(cp, U'\u20AC');
  EXPECT_EQ(i, text.size());
}

TEST(EncodingTest, HexAndBase64UrlOfKnownBytes) {
  EXPECT_EQ(Encoding::Hex(std::string("\x00\x7f\xab\xff", 4)), "007fabff");
  EXPECT_EQ(Encoding::Hex("\xab", true), "AB");
  // RFC 4648's vectors, without padding and with the URL alphabet.
  EXPECT_EQ(Encoding::Base64UrlEncode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Encoding::Base64UrlEncode("fooba"), "Zm9vYmE");
  EXPECT_EQ(Encoding::Base64UrlEncode("\xfb\xff"), "-_8");
  EXPECT_EQ(Encoding::Base64UrlDecode("-_8"), std::string("\xfb\xff"));
  EXPECT_FALSE(Encoding::Base64UrlDecode("Zm9v+mFy")) << "the standard alphabet's letters are refused";
}

}  // namespace
}  // namespace engine

/*
 * Checks that a signed payload comes back only from an untouched token with the secret that signed
 * it. One token is signed, then altered copies of it must fail to verify. A published HMAC vector
 * and a base64url round trip test the two halves separately.
 */
#include "platform/net/SignedToken.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Encoding.h"

namespace net {
namespace {

TEST(SignedTokenTest, SignedPayloadComesBackOnlyWithTheRightSecretAndIntactText) {
  const std::string payload = R"({"sub":"p1","name":"Zé","exp":1900000000})";
  const std::string token = SignedToken::Sign(payload, "secret-a");
  ASSERT_EQ(SignedToken::Verify(token, "secret-a"), payload);

  std::string flippedPayload = token;
  flippedPayload[3] = flippedPayload[3] == 'A' ? 'B' : 'A';
  // A 32-byte MAC takes 43 characters, and the last one carries only four MAC bits. Changing it to
  // 'A' alters those bits; changing 'A' to 'B' sets a leftover bit, which the decoder must refuse.
  std::string flippedMac = token;
  flippedMac.back() = flippedMac.back() == 'A' ? 'B' : 'A';
  // Keeps the dot and the MAC of the original token, so only the payload they were made for
  // differs.
  const std::string otherPayload = SignedToken::Base64UrlEncode(R"({"sub":"admin","exp":1900000000})") +
                                   token.substr(token.find('.'));
  struct Case {
    const char* what;
    std::string token;
    std::string secret;
  } cases[] = {
      {"wrong secret", token, "secret-b"},
      {"empty secret", token, ""},
      {"payload changed", flippedPayload, "secret-a"},
      {"mac changed", flippedMac, "secret-a"},
      {"payload swapped", otherPayload, "secret-a"},
      {"no dot", "abcdef", "secret-a"},
      {"two dots", token + ".x", "secret-a"},
      {"not base64url", "a+b/.c==", "secret-a"},
      {"empty", "", "secret-a"},
      {"mac cut short", token.substr(0, token.size() - 4), "secret-a"},
  };
  for (const auto& c : cases) EXPECT_FALSE(SignedToken::Verify(c.token, c.secret)) << c.what;
}

TEST(SignedTokenTest, TheMacIsHmacSha256) {
  // RFC 4231, test case 2.
  const std::string token = SignedToken::Sign("what do ya want for nothing?", "Jefe");
  const auto mac = SignedToken::Base64UrlDecode(token.substr(token.find('.') + 1));
  ASSERT_TRUE(mac);
  EXPECT_EQ(engine::Encoding::Hex(*mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(SignedTokenTest, Base64UrlRoundTripsEveryLengthAndRefusesNonCanonicalText) {
  std::string data;
  for (int n = 0; n < 40; ++n) {
    auto encoded = SignedToken::Base64UrlEncode(data);
    EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos);
    // An empty input must decode to an engaged empty string, not to a failure.
    EXPECT_EQ(SignedToken::Base64UrlDecode(encoded), data);
    data.push_back(static_cast<char>(n * 37));
  }
  EXPECT_FALSE(SignedToken::Base64UrlDecode("A"));   // impossible length
  // The 12 bits hold one zero byte and a leftover 0001.
  EXPECT_FALSE(SignedToken::Base64UrlDecode("AB"));  // leftover bits set
  EXPECT_NE(SignedToken::RandomSecret(), SignedToken::RandomSecret());
}

}  // namespace
}  // namespace net

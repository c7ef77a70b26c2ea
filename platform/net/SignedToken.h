#pragma once
// Compact signed tokens: "base64url(payload).base64url(HMAC-SHA256(payload))".
// The payload is opaque here (JSON by convention); whoever verifies a token
// still checks what the payload says, such as its expiry.

#include <optional>
#include <string>
#include <string_view>

namespace net {

class SignedToken {
 public:
  static std::string Sign(std::string_view payload, std::string_view secret);
  // The payload when the signature matches (compared in constant time).
  static std::optional<std::string> Verify(std::string_view token, std::string_view secret);
  // A fresh random secret (hex of 32 random bytes) for services sharing one process.
  static std::string RandomSecret();

  static std::string Base64UrlEncode(std::string_view data);
  static std::optional<std::string> Base64UrlDecode(std::string_view text);
};

}  // namespace net

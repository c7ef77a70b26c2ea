#pragma once
// The few cryptographic helpers the backend needs, over OpenSSL: random ids
// and session tokens from the system's secure generator, SHA-256 for storing
// tokens, and a constant-time comparison. Thread-safe.

#include <string>
#include <string_view>

namespace cloud {

class Crypto {
 public:
  // 2 * bytes upper-case hex digits.
  static std::string RandomHex(size_t bytes);
  // 256 random bits, base64url without padding (43 characters).
  static std::string RandomToken();
  static std::string Sha256Hex(std::string_view text);
  static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

}  // namespace cloud

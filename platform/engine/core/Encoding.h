#pragma once
// Byte strings as text: base64url without padding (tokens, ids) and hex.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Encoding {
 public:
  static std::string Base64UrlEncode(std::string_view bytes);
  // Refuses other letters, impossible lengths and set leftover bits, so each
  // byte string has one spelling.
  static std::optional<std::string> Base64UrlDecode(std::string_view text);
  static std::string Hex(std::string_view bytes, bool upperCase = false);
};

}  // namespace engine

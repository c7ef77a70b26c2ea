/*
 * Signs payloads with HMAC-SHA256 and checks them again. Sign computes the MAC over the raw
 * payload and encodes the two parts separately; Verify decodes them, recomputes the MAC over the
 * decoded bytes and returns the payload on a match. A malformed or mismatching token gives
 * nullopt, while a failure of OpenSSL's MAC throws.
 */
#include "platform/net/SignedToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "platform/engine/core/Encoding.h"

namespace net {
namespace {

// HMAC-SHA256 through the EVP_MAC interface (HMAC() is deprecated in OpenSSL 3).
std::string Mac(std::string_view payload, std::string_view secret) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  // A failed fetch leaves context null, which makes ok false below. Both free calls accept null,
  // so success and failure share one clean-up path.
  EVP_MAC_CTX* context = mac ? EVP_MAC_CTX_new(mac) : nullptr;
  // A writable array, since OSSL_PARAM_construct_utf8_string takes a char*; the size 0 passed with
  // it makes OpenSSL measure the string.
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  size_t length = 0;
  const bool ok = context &&
                  EVP_MAC_init(context, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), params) &&
                  EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(payload.data()), payload.size()) &&
                  EVP_MAC_final(context, out.data(), &length, out.size());
  EVP_MAC_CTX_free(context);
  EVP_MAC_free(mac);
  if (!ok) throw std::runtime_error("HMAC-SHA256 is not available");
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace

std::string SignedToken::Base64UrlEncode(std::string_view data) { return engine::Encoding::Base64UrlEncode(data); }

std::optional<std::string> SignedToken::Base64UrlDecode(std::string_view text) {
  return engine::Encoding::Base64UrlDecode(text);
}

std::string SignedToken::Sign(std::string_view payload, std::string_view secret) {
  return Base64UrlEncode(payload) + "." + Base64UrlEncode(Mac(payload, secret));
}

std::optional<std::string> SignedToken::Verify(std::string_view token, std::string_view secret) {
  size_t dot = token.find('.');
  // Exactly one dot is accepted: "a.b" goes on, "ab" and "a.b.c" are refused.
  if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
  auto payload = Base64UrlDecode(token.substr(0, dot));
  auto mac = Base64UrlDecode(token.substr(dot + 1));
  if (!payload || !mac) return std::nullopt;
  std::string expected = Mac(*payload, secret);
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must agree first.
  if (mac->size() != expected.size()) return std::nullopt;
  if (CRYPTO_memcmp(mac->data(), expected.data(), expected.size()) != 0) return std::nullopt;
  return payload;
}

std::string SignedToken::RandomSecret() {
  std::array<unsigned char, 32> bytes{};
  // Throwing keeps an array that was not filled from being returned as a secret.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no randomness for a secret");
  }
  return engine::Encoding::Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace net

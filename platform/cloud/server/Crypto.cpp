/*
 * Turns OpenSSL's random bytes and SHA-256 digests into printable text. Raw bytes stay in local
 * buffers and leave only as hex or base64url, and a failing generator throws rather than letting
 * unfilled bytes become an id or token.
 */
#include "platform/cloud/server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

#include "platform/engine/core/Encoding.h"

namespace cloud {
namespace {

std::vector<unsigned char> RandomBytes(size_t n) {
  std::vector<unsigned char> out(n);
  if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) throw std::runtime_error("RAND_bytes failed");
  return out;
}

// The view borrows the vector's memory and must not outlive it; the temporary in RandomToken lasts
// until the encoding call has returned.
std::string_view Bytes(const std::vector<unsigned char>& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

std::string Crypto::RandomHex(size_t bytes) {
  const auto data = RandomBytes(bytes);
  return engine::Encoding::Hex(Bytes(data), true);
}

std::string Crypto::RandomToken() {
  return engine::Encoding::Base64UrlEncode(Bytes(RandomBytes(32)));
}

std::string Crypto::Sha256Hex(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return engine::Encoding::Hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace cloud

#pragma once
// Accepts credentials that are signed tokens (net::SignedToken, HMAC-SHA256
// with a shared secret) whose JSON payload reads
//   {"kind":"facebook"|"google","sub":"<user id>","name":"...","picture":"...","exp":<unix s>}.
// A token of one kind is refused for the other, and an expired one is refused.
// This is what the local identity provider issues; a real provider's checks
// would plug in behind the same interface.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/cloud/server/IdentityVerifier.h"

namespace cloud {

class SignedTokenVerifier : public IdentityVerifier {
 public:
  // nowMs gives the time used to check "exp".
  SignedTokenVerifier(std::string secret, std::function<std::int64_t()> nowMs);

  std::optional<VerifiedIdentity> Verify(IdentityKind kind, std::string_view credential,
                                         std::string* error) override;

 private:
  std::string secret_;
  std::function<std::int64_t()> nowMs_;
};

}  // namespace cloud

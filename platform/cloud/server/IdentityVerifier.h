#pragma once
// Checks a social credential (a Facebook access token, a Google server
// authorisation code) and says whose it is. The service calls it from its
// server threads, so implementations must be thread-safe. Credentials are
// never logged.

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/server/BackendStore.h"

namespace cloud {

struct VerifiedIdentity {
  std::string subject;  // the provider's user id, stable per person
  std::string name;
  std::string pictureUrl;
};

class IdentityVerifier {
 public:
  virtual ~IdentityVerifier() = default;
  // Empty with *error set (a message fit for the player) when the credential
  // is not valid for that kind.
  virtual std::optional<VerifiedIdentity> Verify(IdentityKind kind, std::string_view credential,
                                                 std::string* error) = 0;
};

}  // namespace cloud

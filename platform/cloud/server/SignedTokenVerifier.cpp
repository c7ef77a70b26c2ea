/*
 * Turns a signed credential into an identity in a fixed order: signature, JSON shape, kind,
 * subject, expiry, then the optional profile fields. Each refusal goes through one helper that
 * sets the message and returns nullopt, so a caller gets an identity only when all checks have
 * passed.
 */
#include "platform/cloud/server/SignedTokenVerifier.h"

#include <boost/json.hpp>

#include "platform/net/SignedToken.h"

namespace cloud {
namespace json = boost::json;

SignedTokenVerifier::SignedTokenVerifier(std::string secret, std::function<std::int64_t()> nowMs)
    : secret_(std::move(secret)), nowMs_(std::move(nowMs)) {}

std::optional<VerifiedIdentity> SignedTokenVerifier::Verify(IdentityKind kind, std::string_view credential,
                                                            std::string* error) {
  auto fail = [&](const char* why) -> std::optional<VerifiedIdentity> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Checked before the signature, so with no secret configured every credential is refused.
  if (secret_.empty()) return fail("Social sign-in is not configured on this server");
  const std::optional<std::string> payload = net::SignedToken::Verify(credential, secret_);
  if (!payload) return fail("Invalid credential");
  boost::system::error_code ec;
  const json::value value = json::parse(*payload, ec);
  if (ec || !value.is_object()) return fail("Invalid credential");
  const json::object& o = value.as_object();
  const auto* kindField = o.if_contains("kind");
  const auto* sub = o.if_contains("sub");
  const auto* exp = o.if_contains("exp");
  if (!kindField || !kindField->is_string() || kindField->as_string() != IdentityKindName(kind)) {
    return fail("Invalid credential");
  }
  if (!sub || !sub->is_string() || sub->as_string().empty() || sub->as_string().size() > 128) {
    return fail("Invalid credential");
  }
  // Past the year 9999 is no expiry a provider issues, and the bound keeps the
  // milliseconds in range.
  constexpr std::int64_t kLatestExpS = 253402300799;
  // A value written with a fraction parses as a double and is refused. At the upper bound the
  // product below is about 2.5e14, well inside 64 bits.
  if (!exp || !exp->is_int64() || exp->as_int64() <= 0 || exp->as_int64() > kLatestExpS) {
    return fail("Invalid credential");
  }
  // The exact moment already counts as expired: exp 1000 is refused from 1000000 ms on.
  if (exp->as_int64() * 1000 <= nowMs_()) return fail("Credential expired");
  VerifiedIdentity identity;
  identity.subject = std::string(sub->as_string());
  // A missing or non-string name or picture is skipped and does not refuse the credential.
  if (const auto* n = o.if_contains("name"); n && n->is_string()) identity.name = std::string(n->as_string());
  if (const auto* p = o.if_contains("picture"); p && p->is_string()) identity.pictureUrl = std::string(p->as_string());
  return identity;
}

}  // namespace cloud

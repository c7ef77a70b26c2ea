/*
 * Packs reward claims into a signed string and unpacks them again. Issue and Verify must agree on
 * the JSON keys and the secret, so a change to one needs the same change in the other. Verify
 * tests the signature before it parses the payload, and the expiry last.
 */
#include "platform/cloud/api/RewardToken.h"

#include <boost/json.hpp>

#include "platform/net/SignedToken.h"

namespace cloud {
namespace json = boost::json;

std::string RewardToken::Issue(const RewardTokenClaims& claims, const std::string& secret) {
  const std::string payload = json::serialize(
      json::object{{"jti", claims.tokenId}, {"sub", claims.playerId}, {"exp", claims.expiresAtMs}, {"kind", "video"}});
  return net::SignedToken::Sign(payload, secret);
}

std::optional<RewardTokenClaims> RewardToken::Verify(const std::string& token, const std::string& secret,
                                                     std::int64_t nowMs, std::string* why) {
  auto refuse = [why](const char* reason) -> std::optional<RewardTokenClaims> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (secret.empty()) return refuse("reward tokens are not accepted here");
  if (token.size() > 1024) return refuse("reward token is malformed");
  std::optional<std::string> payload = net::SignedToken::Verify(token, secret);
  if (!payload) return refuse("reward token is not valid");
  boost::system::error_code ec;
  json::value parsed = json::parse(*payload, ec);
  const json::object* o = ec ? nullptr : parsed.if_object();
  if (!o) return refuse("reward token is malformed");
  const json::value* jti = o->if_contains("jti");
  const json::value* sub = o->if_contains("sub");
  const json::value* exp = o->if_contains("exp");
  const json::value* kind = o->if_contains("kind");
  // The id must hold 1 to 64 characters, and the kind must match the one Issue writes, so a token
  // signed with the same secret for another purpose is refused.
  if (!jti || !jti->is_string() || jti->as_string().empty() || jti->as_string().size() > 64 || !sub ||
      !sub->is_string() || !exp || !exp->is_int64() || !kind || !kind->is_string() || kind->as_string() != "video") {
    return refuse("reward token is malformed");
  }
  RewardTokenClaims claims{std::string(jti->as_string()), std::string(sub->as_string()), exp->as_int64()};
  // The end is exclusive: with expiresAtMs 5000, a nowMs of 4999 passes and 5000 is refused.
  if (nowMs >= claims.expiresAtMs) return refuse("reward token has expired");
  return claims;
}

}  // namespace cloud

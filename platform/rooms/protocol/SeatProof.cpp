/*
 * Turns a seat claim into signed JSON text and back into a claim. Both directions derive the
 * signing key through Key, whose prefix keeps other tokens made with the same secret from
 * verifying here. Check goes from cheap tests to the signature, then to the JSON types and last to
 * the values, so each step can rely on the one before.
 */
#include "platform/rooms/protocol/SeatProof.h"

#include <boost/json.hpp>

#include "platform/net/SignedToken.h"

namespace rooms {
namespace {

namespace json = boost::json;

std::string Key(std::string_view secret) { return "seat-proof/" + std::string(secret); }

}  // namespace

std::string SeatProof::Issue(const SeatClaim& claim, std::string_view secret) {
  json::object o{{"kind", "seat"},
                 {"room", claim.room},
                 {"player", claim.player},
                 {"seats", claim.seats},
                 {"exp", claim.expiresAt}};
  return net::SignedToken::Sign(json::serialize(o), Key(secret));
}

std::optional<SeatClaim> SeatProof::Check(std::string_view proof, std::string_view secret, std::int64_t nowSeconds) {
  // The size cap comes first, so an oversized proof costs no signature work.
  if (secret.empty() || proof.empty() || proof.size() > 4096) return std::nullopt;
  const std::optional<std::string> payload = net::SignedToken::Verify(proof, Key(secret));
  if (!payload) return std::nullopt;
  json::error_code ec;
  const json::value v = json::parse(*payload, ec);
  if (ec || !v.is_object()) return std::nullopt;
  const json::object& o = v.get_object();
  const json::value* kind = o.if_contains("kind");
  const json::value* room = o.if_contains("room");
  const json::value* player = o.if_contains("player");
  const json::value* seats = o.if_contains("seats");
  const json::value* exp = o.if_contains("exp");
  if (!kind || !kind->is_string() || kind->get_string() != "seat") return std::nullopt;
  if (!room || !room->is_string() || !player || !player->is_string()) return std::nullopt;
  // Numbers must be JSON integers, as Issue writes them: a seats value of 4.0 or "4" is refused.
  if (!seats || !seats->is_int64() || !exp || !exp->is_int64()) return std::nullopt;
  SeatClaim claim;
  claim.room = std::string(room->get_string());
  claim.player = std::string(player->get_string());
  claim.seats = static_cast<int>(seats->get_int64());
  claim.expiresAt = exp->get_int64();
  // A claim needs at least one seat and a named player, and it ends at the expiry second, not
  // after it.
  if (claim.expiresAt <= nowSeconds || claim.seats < 1 || claim.player.empty()) return std::nullopt;
  return claim;
}

}  // namespace rooms

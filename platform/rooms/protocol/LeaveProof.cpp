/*
 * Turns a leave claim into signed JSON text and back into a claim. Issue and Check must agree on
 * the field names, the "left" kind and the key prefix; a change to one side alone makes Check
 * refuse what Issue wrote. Check verifies the signature before it parses, and every way of failing
 * gives the same nullopt.
 */
#include "platform/rooms/protocol/LeaveProof.h"

#include <boost/json.hpp>

#include "platform/net/SignedToken.h"

namespace rooms {
namespace {

namespace json = boost::json;

std::string Key(std::string_view secret) { return "leave-notice/" + std::string(secret); }

// An empty string counts as missing, so Check refuses a claim without a room, match or player. The
// pointer reaches into o and lives no longer than it.
const json::string* Text(const json::object& o, const char* key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() && !v->get_string().empty() ? &v->get_string() : nullptr;
}

}  // namespace

std::string LeaveProof::Issue(const LeaveClaim& claim, std::string_view secret) {
  json::object o{{"kind", "left"},
                 {"room", claim.room},
                 {"match", claim.match},
                 {"player", claim.player},
                 {"exp", claim.expiresAt}};
  return net::SignedToken::Sign(json::serialize(o), Key(secret));
}

std::optional<LeaveClaim> LeaveProof::Check(std::string_view proof, std::string_view secret, std::int64_t nowSeconds) {
  if (secret.empty() || proof.empty() || proof.size() > 4096) return std::nullopt;
  const std::optional<std::string> payload = net::SignedToken::Verify(proof, Key(secret));
  if (!payload) return std::nullopt;
  json::error_code ec;
  const json::value v = json::parse(*payload, ec);
  if (ec || !v.is_object()) return std::nullopt;
  const json::object& o = v.get_object();
  const json::string* kind = Text(o, "kind");
  const json::string *room = Text(o, "room"), *match = Text(o, "match"), *player = Text(o, "player");
  const json::value* exp = o.if_contains("exp");
  if (!kind || *kind != "left" || !room || !match || !player || !exp || !exp->is_int64()) return std::nullopt;
  LeaveClaim claim{std::string(*room), std::string(*match), std::string(*player), exp->get_int64()};
  // The expiry second itself is already too late: with expiresAt 1000, 999 passes and 1000 does
  // not.
  if (claim.expiresAt <= nowSeconds) return std::nullopt;
  return claim;
}

}  // namespace rooms

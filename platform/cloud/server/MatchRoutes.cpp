/*
 * Registers the HTTP routes through which players stake on a match, report its result and read its
 * status, and through which the room service announces a departure. Each handler validates the
 * request's fields first and then hands over to MatchStore, which holds the match state. Player
 * routes take the account from the session, while the departure route takes it from a signed
 * notice. Player routes all answer with the same status object.
 */
#include "platform/cloud/server/MatchRoutes.h"

#include <boost/json.hpp>

#include <algorithm>

#include "platform/cloud/api/ApiError.h"

#include "platform/cloud/server/MatchStore.h"
#include "platform/cloud/server/RouteFields.h"
#include "platform/engine/core/Utf8.h"
#include "platform/rooms/protocol/LeaveProof.h"
#include "platform/rooms/protocol/SeatProof.h"

namespace cloud {
namespace json = boost::json;
using namespace fields;

namespace {

constexpr size_t kMaxRoomBytes = 128;
constexpr size_t kMaxSeatProofBytes = 1024;
constexpr size_t kMaxMatchBytes = 64;
constexpr size_t kMaxDigestBytes = 128;
constexpr size_t kMaxLeaveProofBytes = 2048;

// Room names are the room service's: any text without control characters.
void CheckRoomName(const std::string& room) {
  // The limit counts bytes, not characters, so names in multi-byte scripts reach it sooner.
  if (room.empty() || room.size() > kMaxRoomBytes || !engine::Utf8::IsValid(room)) Invalid("room must be a room's name");
  // Unsigned matters: with a signed char, the bytes of multi-byte UTF-8 characters would be
  // negative and count as control characters.
  for (unsigned char c : room) {
    if (c < ' ' || c == 0x7F) Invalid("room must be a room's name");
  }
}

std::string RoomName(const json::object& body) {
  std::string room = String(body, "room", kMaxRoomBytes);
  CheckRoomName(room);
  return room;
}

std::string MatchId(const json::object& body) {
  std::string match = String(body, "match", kMaxMatchBytes);
  CheckToken(match, "match", kMaxMatchBytes, ErrorCode::InvalidRequest);
  return match;
}

json::object StatusJson(const MatchState& m) {
  json::object o{{"room", m.room},       {"match", m.match},     {"state", m.state},
                 {"stake", m.stake},     {"players", m.players}, {"reports", m.reports},
                 {"pot", m.pot},         {"balance", m.balance}, {"repeated", m.repeated}};
  // An open match has no result yet, so both fields are left out rather than sent with placeholder
  // values.
  if (m.state != "open") {
    o["outcome"] = m.outcome;
    o["payout"] = m.payout;
  }
  return o;
}

}  // namespace

// The handlers keep a reference to the store, which must therefore outlive the routes; the seat
// lookup and the secret are copied into them.
void MatchRoutes::AddTo(BackendRoutes& routes, MatchStore& store, RoomSeats roomSeats, std::string roomsSecret) {
  using Access = BackendRoutes::Access;
  using Call = BackendRoutes::Call;
  routes.Add("POST", "/v1/match/stake", Access::Session, [&store, roomSeats, roomsSecret](Call& c) {
    const std::string room = RoomName(c.body);
    const std::string match = MatchId(c.body);
    const std::int64_t bestOf = Int(c.body, "bestOf", 1, 5);
    // The range check still lets 2 and 4 through, and an even series could end level.
    if (bestOf % 2 == 0) Invalid("bestOf must be 1, 3 or 5");
    // Only a player at the table stakes on it: a stranger's stake could hold
    // back the pot of a match it never plays.
    std::int64_t seats = store.Rules().maxPlayersPerMatch;
    if (roomSeats) {
      const std::optional<int> found = roomSeats(room, c.playerId);
      if (!found) throw ApiError(ErrorCode::NotPermitted, "You are not at this table");
      // The smaller number applies: if the rules allow 4 players and the table has 2 seats, the
      // match is staked for 2.
      seats = std::min<std::int64_t>(seats, *found);
    } else {
      // The room lives elsewhere: its service's signed word for this account and room.
      const std::string proof = String(c.body, "seatProof", kMaxSeatProofBytes, false);
      // The proof is checked against seconds, while the call's clock runs in milliseconds.
      const std::optional<rooms::SeatClaim> claim = rooms::SeatProof::Check(proof, roomsSecret, c.now / 1000);
      // A valid signature is not enough: a proof issued for another table or another account must
      // not open this one.
      if (!claim || claim->room != room || claim->player != c.playerId) {
        throw ApiError(ErrorCode::NotPermitted, "You are not at this table");
      }
      seats = std::min<std::int64_t>(seats, claim->seats);
    }
    // The stake covers the whole series: with 100 per game, a best of 3 costs 300. The amount
    // comes from the server's rules, never from the request.
    return StatusJson(store.Stake(c.playerId, room, match, bestOf * store.Rules().stakePerGame, seats, c.now));
  });
  routes.Add("POST", "/v1/match/report", Access::Session, [&store](Call& c) {
    const std::string room = RoomName(c.body);
    const std::string match = MatchId(c.body);
    // A player leaving the match forfeits: it reports no result.
    if (Bool(c.body, "forfeit", false)) return StatusJson(store.Report(c.playerId, room, match, "", {}, c.now));
    const std::string digest = String(c.body, "digest", kMaxDigestBytes);
    if (digest.empty()) Invalid("digest is required");
    // Accepting one letter case gives each digest a single spelling.
    for (char ch : digest) {
      if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) Invalid("digest must be lower-case hexadecimal");
    }
    std::vector<std::string> winners =
        StringList(c.body, "winners", static_cast<size_t>(store.Rules().maxPlayersPerMatch), 32);
    // An empty list is a real answer, so a missing field has to be told apart from it.
    if (!Field(c.body, "winners")) Invalid("winners is required (an empty list when bots won)");
    for (const std::string& w : winners) CheckToken(w, "winner", 32, ErrorCode::InvalidRequest);
    return StatusJson(store.Report(c.playerId, room, match, digest, std::move(winners), c.now));
  });
  // The room service, not a player: its signed word that an account left a
  // match for good. No session; the signature is the caller's identity.
  routes.Add("POST", "/v1/match/left", Access::Public, [&store, roomsSecret](Call& c) {
    const std::string notice = String(c.body, "notice", kMaxLeaveProofBytes);
    const std::optional<rooms::LeaveClaim> claim = rooms::LeaveProof::Check(notice, roomsSecret, c.now / 1000);
    if (!claim) throw ApiError(ErrorCode::NotPermitted, "This notice is not the room service's");
    // Room and match come from inside the notice, so they have not yet passed the checks that the
    // other routes apply to body fields.
    CheckRoomName(claim->room);
    CheckToken(claim->match, "match", kMaxMatchBytes, ErrorCode::InvalidRequest);
    const bool recorded = store.Left(claim->player, claim->room, claim->match, c.now);
    return json::object{{"room", claim->room}, {"match", claim->match}, {"player", claim->player}, {"recorded", recorded}};
  });
  routes.Add("POST", "/v1/match/status", Access::Session, [&store](Call& c) {
    const std::string room = RoomName(c.body);
    const std::string match = MatchId(c.body);
    return StatusJson(store.Status(c.playerId, room, match));
  });
}

}  // namespace cloud

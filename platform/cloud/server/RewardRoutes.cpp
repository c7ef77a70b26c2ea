/*
 * Puts the reward, pack and cup operations of RewardStore behind POST routes. Each handler reads
 * the fields it needs from the body, calls the store with the session's player and the call's
 * time, and turns the answer into JSON. Rules on time and amount are the store's; refusals leave
 * as ApiError. The player comes from the call and not from the body, so nobody can claim for
 * another account.
 */
#include "platform/cloud/server/RewardRoutes.h"

#include <boost/json.hpp>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/api/RewardToken.h"
#include "platform/cloud/server/RewardStore.h"
#include "platform/cloud/server/RouteFields.h"

namespace cloud {
namespace json = boost::json;
using namespace fields;
using Access = BackendRoutes::Access;
using Call = BackendRoutes::Call;

namespace {

// The balance is the one after the payment, so a client can show it without asking again.
json::object GrantJson(const Grant& g) { return json::object{{"amount", g.amount}, {"balance", g.balance}}; }

// The seconds left are rounded up, so a client that waits them out is not early: 1500 ms gives
// (1500 + 999) / 1000 = 2.
json::object DailyJson(const DailyState& d, std::int64_t now) {
  return json::object{{"day", d.day},
                      {"prize", d.prize},
                      {"ready", d.ready},
                      {"restarted", d.restarted},
                      {"readyAt", BackendRoutes::FormatTime(d.readyAt)},
                      {"secondsLeft", d.ready ? 0 : (d.readyAt - now + 999) / 1000}};
}

// Rounds as DailyJson does, and gives 0 once the coins are ready.
json::object FreeCoinsJson(const FreeCoinsState& f, std::int64_t now) {
  return json::object{{"amount", f.amount},
                      {"ready", f.ready},
                      {"readyAt", BackendRoutes::FormatTime(f.readyAt)},
                      {"secondsLeft", f.ready ? 0 : (f.readyAt - now + 999) / 1000}};
}

}  // namespace

// The handlers keep plain pointers to the store and the options, so both must outlive the routes.
void RewardRoutes::AddTo(BackendRoutes& routes, RewardStore& store, const RewardOptions& options) {
  RewardStore* s = &store;
  const RewardOptions* o = &options;
  routes.Add("POST", "/v1/rewards/daily", Access::Session,
             [s](Call& c) { return DailyJson(s->Daily(c.playerId, c.now), c.now); });
  routes.Add("POST", "/v1/rewards/daily/claim", Access::Session, [s](Call& c) {
    json::object answer = GrantJson(s->ClaimDaily(c.playerId, c.now));
    // Read after the claim has been committed, so it shows the next day's prize and its wait. A
    // refused claim throws above and never gets here.
    answer["next"] = DailyJson(s->Daily(c.playerId, c.now), c.now);
    return answer;
  });
  routes.Add("POST", "/v1/rewards/free-coins", Access::Session,
             [s](Call& c) { return FreeCoinsJson(s->FreeCoins(c.playerId, c.now), c.now); });
  routes.Add("POST", "/v1/rewards/free-coins/claim", Access::Session, [s](Call& c) {
    json::object answer = GrantJson(s->ClaimFreeCoins(c.playerId, c.now));
    answer["next"] = FreeCoinsJson(s->FreeCoins(c.playerId, c.now), c.now);
    return answer;
  });
  routes.Add("POST", "/v1/rewards/video/redeem", Access::Session, [s, o](Call& c) {
    const std::string token = String(c.body, "rewardToken", 1024);
    std::string why;
    std::optional<RewardTokenClaims> claims = RewardToken::Verify(token, o->rewardTokenSecret, c.now, &why);
    if (!claims) throw ApiError(ErrorCode::RewardTokenInvalid, why);
    // A token with a valid signature still pays only the player it was issued to.
    if (claims->playerId != c.playerId) {
      throw ApiError(ErrorCode::RewardTokenInvalid, "This reward token belongs to another player");
    }
    // Verify says nothing about earlier use; the store records the token's id and refuses it the
    // second time.
    return GrantJson(s->RedeemVideo(c.playerId, claims->tokenId, c.now));
  });
  routes.Add("POST", "/v1/rewards/match-win", Access::Session, [s](Call& c) {
    const auto tableSize = static_cast<int>(Int(c.body, "tableSize", 1, 3));
    // This range is only the outer bound. The store applies a tighter one that grows with the
    // table's size.
    const std::int64_t bonus = Int(c.body, "bonus", 0, 1000, 0);
    return GrantJson(s->MatchWin(c.playerId, tableSize, bonus, c.now));
  });
  routes.Add("POST", "/v1/packs/open", Access::Session, [s](Call& c) {
    const std::string itemId = String(c.body, "itemId", 64);
    CheckToken(itemId, "itemId", 64, ErrorCode::InvalidRequest);
    const PackOpening p = s->OpenPack(c.playerId, itemId, c.now);
    json::array partners;
    for (int id : p.partners) partners.push_back(id);
    return json::object{{"itemId", p.itemId},
                        {"partners", std::move(partners)},
                        {"remainingUses", p.remainingUses},
                        {"unlockedAvatars", p.unlockedAvatars}};
  });
  routes.Add("POST", "/v1/cup/start", Access::Session,
             [s](Call& c) { return json::object{{"cupId", s->StartCup(c.playerId, c.now)}}; });
  routes.Add("POST", "/v1/cup/finish", Access::Session, [s, o](Call& c) {
    const std::string cupId = String(c.body, "cupId", 32);
    CheckToken(cupId, "cupId", 32, ErrorCode::InvalidRequest);
    const CupFinish f = s->FinishCup(c.playerId, cupId, Bool(c.body, "won", false), c.now);
    json::object answer{{"won", f.won}};
    // Only a won cup has a prize, so a lost one answers with won alone.
    if (!f.prizeInstanceId.empty()) {
      answer["prize"] = json::object{{"instanceId", f.prizeInstanceId}, {"itemId", o->cupPrizeItem},
                                     {"remainingUses", f.prizeUses}};
    }
    return answer;
  });
}

}  // namespace cloud

/*
 * Limits how a weekly score may rise and pays last week's prize on request. The route reads the
 * caller's own row on the previous week's board, maps its position to a prize and has the store
 * change the balance under an id made from the week. An early return hands back the answer as
 * filled so far, with paid still false.
 */
#include "platform/cloud/server/WeeklyPrizeRoutes.h"

#include <algorithm>
#include <string>

#include <boost/json.hpp>

#include "platform/cloud/server/BackendStore.h"
#include "platform/cloud/server/WeeklyClock.h"

namespace cloud {
namespace json = boost::json;
using Access = BackendRoutes::Access;
using Call = BackendRoutes::Call;

std::int64_t WeeklyPrizeRoutes::BoundScore(std::int64_t wanted, std::int64_t stored, bool hasValue,
                                           std::int64_t lastRaiseMs, std::int64_t nowMs,
                                           const LeaderboardRules& rules) {
  if (rules.pointsPerWin <= 0) return wanted;
  // A week's score only grows: a device with an older copy does not erase it.
  if (wanted <= stored) return stored;
  // Without a stored value there is no earlier rise to wait for.
  if (hasValue && nowMs - lastRaiseMs < rules.minWinMs) return stored;
  // With 5 points per win and 10 stored, a wanted 40 gives 15 and a wanted 12 gives 12.
  return std::min(wanted, stored + rules.pointsPerWin);
}

void WeeklyPrizeRoutes::AddTo(BackendRoutes& routes, BackendStore& store, const LeaderboardRules& rules) {
  // The handler keeps these pointers, so the store and the rules must outlive it.
  BackendStore* s = &store;
  const LeaderboardRules* r = &rules;
  routes.Add("POST", "/v1/leaderboard/weekly-prize", Access::Session, [s, r](Call& c) {
    const std::int64_t week = WeeklyClock::VersionAt(c.now) - 1;
    json::object answer{{"version", week}, {"place", -1}, {"prize", 0}, {"paid", false}};
    const std::vector<BoardEntry> own = s->LeaderboardAround(c.playerId, kStatistic, week, 1);
    if (own.empty() || own.front().value <= 0) return answer;
    const std::int64_t place = own.front().position;
    answer["place"] = place;
    // Positions count from 0: three prizes pay positions 0 to 2.
    if (place < 0 || place >= static_cast<std::int64_t>(r->weeklyPrizes.size())) return answer;
    const std::int64_t prize = r->weeklyPrizes[static_cast<size_t>(place)];
    const BackendStore::BalanceChange paid = s->ChangeBalance(
        c.playerId, r->currency, prize, "weekly prize place " + std::to_string(place + 1),
        "weekly-prize-" + std::to_string(week), c.now);
    answer["prize"] = prize;
    answer["paid"] = !paid.repeated;
    answer["balance"] = paid.balance;
    return answer;
  });
}

}  // namespace cloud

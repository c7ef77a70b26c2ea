#pragma once
// An online match's stakes and pot as the backend answers them to one player
// (docs/backend-api.md, "Online match stakes"); the server's store and the
// client SDK share it.

#include <cstdint>
#include <string>

namespace cloud {

struct MatchState {
  std::string room;
  std::string match;
  std::string state;    // "open", "paid" or "refunded"
  std::string outcome;  // settled: "agreed", "disagreed" or "abandoned"
  std::int64_t stake = 0;
  std::int64_t players = 0;  // staked
  std::int64_t reports = 0;
  std::int64_t pot = 0;      // the stakes taken, and the house's when one player staked
  std::int64_t payout = 0;   // settled: what this player got back
  std::int64_t balance = 0;  // this player's coins after the call
  bool repeated = false;     // the stake or report had been made before

  bool Settled() const { return state == "paid" || state == "refunded"; }
};

}  // namespace cloud

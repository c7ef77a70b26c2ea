#pragma once
// The stakes and the pot of online matches. Each human's stake is taken once
// per (room, match, player); the pot is what the backend took (a lone human
// plays against the house's stake); the pot goes to the winners once every
// staked player has reported the same result and state digest or left (a
// leaver is paid nothing), and every stake goes back when two reports differ
// or the match is abandoned. Every
// coin moved lands in the ledger with its reason. Each operation is one
// transaction; an ApiError thrown inside rolls it back. Thread-safe.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cloud/api/MatchState.h"
#include "platform/cloud/db/Database.h"

namespace cloud {

struct MatchRules {
  std::string currency = "GO";
  std::int64_t stakePerGame = 100;  // the stake is best-of times this
  // A match no stake or report moved for this long is abandoned.
  std::int64_t matchTimeoutMs = 3LL * 3600 * 1000;
  // Once a player reported, the others have this long to report too.
  std::int64_t reportWindowMs = 2LL * 60 * 1000;
  std::int64_t maxOpenMatchesPerAccount = 4;
  std::int64_t maxPlayersPerMatch = 6;
  // Wins of a lone human against bots the house adds its stake to, per
  // account and day; past them such a win pays back the player's own stake.
  std::int64_t houseWinsPerDay = 20;
};

class MatchStore {
 public:
  MatchStore(Database& db, MatchRules rules);

  const MatchRules& Rules() const { return rules_; }

  // InsufficientFunds when the balance does not cover it (nothing is taken),
  // StakeMismatch when the match was opened with another stake, MatchClosed
  // once a report came or the match was settled, TooManyOpenMatches past the
  // account's limit, or when the match has `seats` stakes already. A repeat
  // answers the first stake with repeated set.
  MatchState Stake(const std::string& playerId, const std::string& room, const std::string& match,
                    std::int64_t stake, std::int64_t seats, std::int64_t now);
  // winners: the staked accounts of the winning side (empty: bots won). An
  // empty digest forfeits: the player left the match and loses; the others'
  // reports settle it without it, and it is paid nothing. NotStaked for a
  // player without a stake here, ReportChanged for a second report that
  // differs from the first. Settles when it can.
  MatchState Report(const std::string& playerId, const std::string& room, const std::string& match,
                     const std::string& digest, std::vector<std::string> winners, std::int64_t now);
  // The room service's word that the player left the match for good (its
  // client may have sent nothing): like a forfeit, it loses its stake and is
  // paid nothing. True when recorded; false (changing nothing) when the
  // player has no stake here, already reported, or the match is settled.
  bool Left(const std::string& playerId, const std::string& room, const std::string& match, std::int64_t now);
  MatchState Status(const std::string& playerId, const std::string& room, const std::string& match);
  // Refunds the matches whose deadline passed; returns how many.
  std::int64_t SweepAbandoned(std::int64_t now, std::int64_t limit = 100);

 private:
  Database& db_;
  MatchRules rules_;
};

}  // namespace cloud

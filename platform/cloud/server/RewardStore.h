#pragma once
// The grants the backend decides itself: the daily reward, the free-coin
// refill, a watched advert, the partners of an opened pack, the cup's prize
// and the coins of a won match. Each is worked out from the server's clock
// and its own record of the last claim, and paid in the same transaction as
// that record and the ledger entry, so two devices claiming at once are paid
// once and a refused claim writes nothing. No sockets and no JSON here.
// Thread-safe (the database is). Times are Unix milliseconds.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cloud/db/Database.h"
#include "platform/cloud/server/PackDraw.h"
#include "platform/cloud/server/SeedData.h"

namespace cloud {

struct RewardOptions {
  std::string currency = "GO";
  // The daily reward: one prize per day of the streak, the last repeating.
  // Ready dailyWaitMs after the last claim; past twice that the streak starts
  // again from its first day, with a new wait.
  std::vector<std::int64_t> dailyPrizes{100, 150, 200, 250, 300};
  std::int64_t dailyWaitMs = 24LL * 3600 * 1000;
  // The free coins: the first refill comes one interval after the player's
  // first look at it, the next one an interval after each claim.
  std::int64_t freeCoinsIntervalMs = 4LL * 3600 * 1000;
  std::int64_t freeCoinsAmount = 150;
  // A watched advert pays against a reward token signed with this secret
  // (shared with the ads service; empty refuses every token), at most
  // maxVideosPerDay times a day.
  std::string rewardTokenSecret;
  std::int64_t videoAmount = 25;
  std::int64_t maxVideosPerDay = 20;
  // A won match pays base + the partners' bonus, the bonus at most
  // maxBonusPerSeat for each seat of the team; wins come no faster than one
  // per minMatchMs (the shortest match the table can play) and pay at most
  // maxMatchCoinsPerDay a day.
  std::int64_t matchWinBase = 50;
  std::int64_t maxBonusPerSeat = 30;
  std::int64_t minMatchMs = 60 * 1000;
  std::int64_t maxMatchCoinsPerDay = 5000;
  // A cup is four matches: its prize pack is granted once per cup the
  // backend saw start, no sooner than minCupMs after it started.
  std::string cupPrizeItem = "packworldcup";
  std::int64_t minCupMs = 4 * 60 * 1000;
  // Draws of the packs; null is a generator seeded from the system's
  // entropy. Tests inject a seeded one; it is never called twice at once.
  std::function<std::uint64_t()> random;
};

struct Grant {
  std::int64_t amount = 0;
  std::int64_t balance = 0;
};

struct DailyState {
  std::int64_t day = 0;          // 0-based day of the streak
  std::int64_t prize = 0;        // what claiming now (or when ready) pays
  std::int64_t readyAt = 0;
  std::int64_t expiresAt = 0;    // past it the streak starts again
  bool ready = false;
  bool restarted = false;        // this look found the streak lapsed and began it again
};

struct FreeCoinsState {
  std::int64_t readyAt = 0;
  std::int64_t amount = 0;
  bool ready = false;
};

struct PackOpening {
  std::string itemId;
  std::vector<int> partners;      // the two partners drawn, in order
  std::int64_t remainingUses = 0;
  std::string unlockedAvatars;    // the account's owned list after the opening
};

struct CupFinish {
  bool won = false;
  std::string prizeInstanceId;    // empty when lost
  std::int64_t prizeUses = 0;
};

class RewardStore {
 public:
  // The user-data key that lists the owned partners ("1_2_3_").
  static constexpr const char* kUnlockedKey = "unlocked_avatars";
  static constexpr const char* kDefaultUnlocked = "1_2_3_";

  RewardStore(Database& db, const SeedData& seed, const RewardOptions& options);

  // A look that finds the streak lapsed restarts it (it writes).
  DailyState Daily(const std::string& playerId, std::int64_t now);
  // RewardNotReady inside the wait, and after a lapse (which restarts it).
  Grant ClaimDaily(const std::string& playerId, std::int64_t now);

  // The first look starts the first wait (it writes).
  FreeCoinsState FreeCoins(const std::string& playerId, std::int64_t now);
  Grant ClaimFreeCoins(const std::string& playerId, std::int64_t now);

  // The token was checked (signature, expiry, player) by the caller; here it
  // is spent, once, with the payment.
  Grant RedeemVideo(const std::string& playerId, const std::string& tokenId, std::int64_t now);

  // Consumes one use of the player's pack of itemId, draws two partners and
  // adds them to the owned list, together or not at all.
  PackOpening OpenPack(const std::string& playerId, const std::string& itemId, std::int64_t now);

  // A cup the player begins; any cup still open is closed unplayed.
  std::string StartCup(const std::string& playerId, std::int64_t now);
  CupFinish FinishCup(const std::string& playerId, const std::string& cupId, bool won, std::int64_t now);

  // tableSize: seats per team (1 to 3); bonus: the partners' bonus claimed.
  Grant MatchWin(const std::string& playerId, int tableSize, std::int64_t bonus, std::int64_t now);

  // One partner drawn by a pack's odds.
  int DrawPartner(const PackKind& pack);

 private:
  Database& db_;
  const SeedData& seed_;
  const RewardOptions& options_;
  std::mutex drawMutex_;
  PackDraw draw_;
};

}  // namespace cloud

/*
 * Decides and pays the rewards: daily prize, free coins, video, match win, opened packs and the
 * cup. The timed rewards share one pattern: TakeClock locks the account's row for that kind, the
 * rules are checked against it, Pay adds the coins, and SaveClock stores the new times in the same
 * transaction. An ApiError thrown inside a transaction undoes it, so code that must keep a change
 * while refusing a claim returns first and throws afterwards. Packs use the clock only as a lock,
 * and cups have their own table.
 */
#include "platform/cloud/server/RewardStore.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <memory>
#include <random>
#include <set>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/server/Crypto.h"
#include "platform/cloud/server/InventoryGrant.h"
#include "platform/cloud/server/StoreStatements.h"

namespace cloud {
namespace {

using I = std::int64_t;
constexpr I kDayMs = 24LL * 3600 * 1000;

// One row per account and kind holds a reward's clock. Taking it with an
// UPDATE first makes every claim of one account wait for the one before it
// (a row lock on PostgreSQL, the write lock on SQLite), so two devices
// claiming at once see each other's claim.
struct Clock {
  // The last claim for the daily reward, videos and match wins. For free coins it is the time from
  // which the next claim is allowed.
  I lastAt = 0;
  // Index of the daily prize that comes next. The other kinds leave it at 0.
  I step = 0;
  // The UTC midnight at which the running day began, kept by RollWindow.
  I windowStart = 0;
  // What the day has used up: a number of videos, or coins from match wins.
  I windowTotal = 0;
};

// Locks and reads the clock, creating it on first use. The initialLastAt decides what a new player
// meets: a time one wait in the past makes the reward ready at once, a future one makes the player
// wait first.
Clock TakeClock(SqlSession& s, const std::string& playerId, const char* kind, I initialLastAt) {
  s.Exec("INSERT INTO reward_clocks (account_id, kind, last_at, step, window_start, window_total) "
         "VALUES ($1, $2, $3, 0, 0, 0) ON CONFLICT (account_id, kind) DO NOTHING",
         {playerId, std::string(kind), initialLastAt});
  SqlResult r = s.Exec("UPDATE reward_clocks SET step = step WHERE account_id = $1 AND kind = $2 "
                       "RETURNING last_at, step, window_start, window_total",
                       {playerId, std::string(kind)});
  const SqlRow& row = r.rows.at(0);
  return {row.Int(0), row.Int(1), row.Int(2), row.Int(3)};
}

// Writes the whole clock back. It belongs in the transaction that took it, while the row is still
// locked.
void SaveClock(SqlSession& s, const std::string& playerId, const char* kind, const Clock& c) {
  s.ExecLater("UPDATE reward_clocks SET last_at = $3, step = $4, window_start = $5, window_total = $6 "
              "WHERE account_id = $1 AND kind = $2",
              {playerId, std::string(kind), c.lastAt, c.step, c.windowStart, c.windowTotal});
}

// Adds the amount and logs it with the balance that resulted. An account without that currency
// throws, which also undoes what the transaction did before, such as a spent token.
Grant Pay(SqlSession& s, const std::string& playerId, const std::string& currency, I amount,
          const std::string& reason, I now) {
  SqlResult r = s.Exec(statements::kAddBalance, {amount, playerId, currency});
  if (r.Empty()) throw ApiError(ErrorCode::CurrencyNotFound, "Currency not found: " + currency);
  Grant grant{amount, r.rows[0].Int(0)};
  s.ExecLater(statements::kInsertLedger, {playerId, currency, amount, grant.balance, reason, now});
  return grant;
}

// A day window restarts at each UTC midnight.
void RollWindow(Clock& c, I now) {
  // Rounds down to a whole day: 90,000,000 ms is 3,600,000 into its day, so today is 86,400,000.
  // The second remainder keeps the result right for negative times too.
  const I today = now - ((now % kDayMs) + kDayMs) % kDayMs;
  if (c.windowStart != today) {
    c.windowStart = today;
    c.windowTotal = 0;
  }
}

// Rounded up, so a single missing millisecond still reads "1 s".
std::string SecondsLeft(I ms) { return std::to_string((ms + 999) / 1000) + " s"; }

// Works out the daily reward from the clock without changing it. Call RestartIfLapsed first, or a
// lapsed streak shows its old day as not ready.
DailyState DailyAt(const Clock& c, const RewardOptions& o, I now) {
  DailyState d;
  const I last = std::max<I>(0, static_cast<I>(o.dailyPrizes.size()) - 1);
  // Keeps the index inside the prize list even when the list has become shorter than the stored
  // step.
  d.day = std::clamp<I>(c.step, 0, last);
  d.prize = o.dailyPrizes.empty() ? 0 : o.dailyPrizes[static_cast<size_t>(d.day)];
  d.readyAt = c.lastAt + o.dailyWaitMs;
  d.expiresAt = c.lastAt + 2 * o.dailyWaitMs;
  // A time ahead of the clock counts by its distance, as one behind it does.
  const I elapsed = now >= c.lastAt ? now - c.lastAt : c.lastAt - now;
  // Both ends count: with a wait of 24 hours, a claim is good from exactly 24 up to exactly 48
  // hours after the last one.
  d.ready = elapsed >= o.dailyWaitMs && elapsed <= 2 * o.dailyWaitMs;
  return d;
}

// Past twice the wait the streak starts again, its first day a wait away.
bool RestartIfLapsed(Clock& c, const RewardOptions& o, I now) {
  const I elapsed = now >= c.lastAt ? now - c.lastAt : c.lastAt - now;
  if (elapsed <= 2 * o.dailyWaitMs) return false;
  c.step = 0;
  c.lastAt = now;
  return true;
}

// Reads ids from text such as "3_17_", giving 3 and 17. Any character that is not a digit ends a
// number, and duplicates fall together in the set. The bound on value keeps a long run of digits
// from overflowing the int.
std::set<int> ParseOwned(const std::string& text) {
  std::set<int> owned;
  int value = 0;
  bool any = false;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9' && value < 100000) {
      value = value * 10 + (ch - '0');
      any = true;
    } else {
      if (any) owned.insert(value);
      value = 0;
      any = false;
    }
  }
  if (any) owned.insert(value);
  return owned;
}

// Writes the ids in rising order, each followed by an underscore, in the form ParseOwned reads
// back.
std::string OwnedText(const std::set<int>& owned) {
  std::string text;
  for (int id : owned) text += std::to_string(id) + "_";
  return text;
}

}  // namespace

// Uses the random source from the options if there is one, which lets a caller make the draws
// repeatable. PackDraw keeps a pointer to the seed data, so that must outlive the store.
RewardStore::RewardStore(Database& db, const SeedData& seed, const RewardOptions& options)
    : db_(db), seed_(seed), options_(options), draw_(seed, options.random) {
  if (!options.random) {
    // Shared, so that copies of the function go on with one engine and do not each repeat the same
    // sequence.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    draw_ = PackDraw(seed, [engine] { return (*engine)(); });
  }
}

// Openings by different accounts run at the same time, and their row locks do not keep them apart
// here. The mutex guards the one random source they share.
int RewardStore::DrawPartner(const PackKind& pack) {
  std::lock_guard lock(drawMutex_);
  return draw_.Partner(pack);
}

// Looking can write: it creates the clock of a new player, whose first prize is ready at once, and
// it stores the restart of a lapsed streak.
DailyState RewardStore::Daily(const std::string& playerId, I now) {
  DailyState state;
  db_.Transact([&](SqlSession& s) {
    Clock c = TakeClock(s, playerId, "daily", now - options_.dailyWaitMs);
    const bool restarted = RestartIfLapsed(c, options_, now);
    if (restarted) SaveClock(s, playerId, "daily", c);
    state = DailyAt(c, options_, now);
    state.restarted = restarted;
  });
  return state;
}

Grant RewardStore::ClaimDaily(const std::string& playerId, I now) {
  std::optional<Grant> grant;
  DailyState state;
  // A lapse restarts the streak and is kept, though the claim is refused.
  db_.Transact([&](SqlSession& s) {
    grant.reset();
    Clock c = TakeClock(s, playerId, "daily", now - options_.dailyWaitMs);
    // Returning instead of throwing lets the restart be committed. The refusal follows after the
    // transaction, with the wait counted from the new start.
    if (RestartIfLapsed(c, options_, now)) {
      SaveClock(s, playerId, "daily", c);
      state = DailyAt(c, options_, now);
      return;
    }
    state = DailyAt(c, options_, now);
    if (!state.ready) return;
    grant = Pay(s, playerId, options_.currency, state.prize, "daily day " + std::to_string(state.day + 1), now);
    // The streak stays on the last prize once it gets there: with seven prizes, step 6 gives
    // min(7, 6) = 6.
    c.step = std::min<I>(c.step + 1, static_cast<I>(options_.dailyPrizes.size()) - 1);
    c.lastAt = now;
    SaveClock(s, playerId, "daily", c);
  });
  if (!grant) {
    throw ApiError(ErrorCode::RewardNotReady, "The daily reward is ready in " + SecondsLeft(state.readyAt - now));
  }
  return *grant;
}

// The first look creates a clock one interval ahead, so a new player waits before its first coins.
FreeCoinsState RewardStore::FreeCoins(const std::string& playerId, I now) {
  FreeCoinsState state;
  db_.Transact([&](SqlSession& s) {
    const Clock c = TakeClock(s, playerId, "freecoins", now + options_.freeCoinsIntervalMs);
    state = {c.lastAt, options_.freeCoinsAmount, now >= c.lastAt};
  });
  return state;
}

Grant RewardStore::ClaimFreeCoins(const std::string& playerId, I now) {
  std::optional<Grant> grant;
  I readyAt = 0;
  // The first look, even a refused claim, starts the wait and is kept.
  db_.Transact([&](SqlSession& s) {
    grant.reset();
    Clock c = TakeClock(s, playerId, "freecoins", now + options_.freeCoinsIntervalMs);
    readyAt = c.lastAt;
    if (now < c.lastAt) return;
    grant = Pay(s, playerId, options_.currency, options_.freeCoinsAmount, "free coins", now);
    // Counted from the claim and not from the time the coins became ready, so missed intervals do
    // not add up.
    c.lastAt = now + options_.freeCoinsIntervalMs;
    SaveClock(s, playerId, "freecoins", c);
  });
  if (!grant) throw ApiError(ErrorCode::RewardNotReady, "The free coins are ready in " + SecondsLeft(readyAt - now));
  return *grant;
}

// Pays one watched video. The token is spent first: its id is unique, so of two redemptions at
// once only one inserts the row and the other finds nothing affected.
Grant RewardStore::RedeemVideo(const std::string& playerId, const std::string& tokenId, I now) {
  Grant grant;
  db_.Transact([&](SqlSession& s) {
    SqlResult spent = s.Exec("INSERT INTO reward_tokens (token_id, account_id, redeemed_at) VALUES ($1, $2, $3) "
                             "ON CONFLICT (token_id) DO NOTHING",
                             {tokenId, playerId, now});
    if (spent.affected == 0) throw ApiError(ErrorCode::RewardTokenUsed, "This reward was already paid");
    Clock c = TakeClock(s, playerId, "video", 0);
    RollWindow(c, now);
    // Throwing here also takes back the token's row, so a token refused for the daily limit is not
    // used up.
    if (c.windowTotal >= options_.maxVideosPerDay) {
      throw ApiError(ErrorCode::RewardLimitReached, "No more video rewards today");
    }
    ++c.windowTotal;
    c.lastAt = now;
    grant = Pay(s, playerId, options_.currency, options_.videoAmount, "video", now);
    SaveClock(s, playerId, "video", c);
  });
  return grant;
}

// Uses up one pack, draws two partners and adds them to the player's unlocked ones, all in one
// transaction. If a later step fails, the pack keeps its use.
PackOpening RewardStore::OpenPack(const std::string& playerId, const std::string& itemId, I now) {
  const PackKind* pack = seed_.Pack(itemId);
  if (!pack) throw ApiError(ErrorCode::NotAPack, itemId + " is not a pack");
  PackOpening opening;
  db_.Transact([&](SqlSession& s) {
    // Openings of one account wait for each other: the owned list below is
    // read and written whole.
    TakeClock(s, playerId, "packs", now);
    // Takes the use from the oldest stack that has one left. Stacks of the same item are used up
    // one after the other.
    SqlResult used = s.Exec(
        "UPDATE inventory SET remaining_uses = remaining_uses - 1 WHERE instance_id = "
        "(SELECT instance_id FROM inventory WHERE account_id = $1 AND item_id = $2 AND remaining_uses > 0 "
        "ORDER BY created_at, instance_id LIMIT 1) AND remaining_uses >= 1 RETURNING instance_id, remaining_uses",
        {playerId, itemId});
    if (used.Empty()) throw ApiError(ErrorCode::NoRemainingUses, "No pack of this kind to open");
    const std::string instance = used.rows[0].Text(0);
    opening = {itemId, {}, used.rows[0].Int(1), {}};
    // An emptied stack is removed rather than kept with 0 uses.
    if (opening.remainingUses == 0) s.ExecLater("DELETE FROM inventory WHERE instance_id = $1", {instance});

    opening.partners = {DrawPartner(*pack), DrawPartner(*pack)};
    SqlResult current = s.Exec("SELECT value FROM user_data WHERE account_id = $1 AND data_key = $2",
                               {playerId, std::string(kUnlockedKey)});
    // A player with no stored list starts from the default one, so the first pack adds to it and
    // does not replace it.
    std::set<int> owned = ParseOwned(current.Empty() ? kDefaultUnlocked : current.rows[0].Text(0));
    // A partner already owned, or drawn twice, changes nothing in the set, yet still appears in
    // the answer's partners.
    owned.insert(opening.partners.begin(), opening.partners.end());
    opening.unlockedAvatars = OwnedText(owned);
    s.ExecLater("INSERT INTO user_data (account_id, data_key, value, is_public, updated_at) VALUES ($1, $2, $3, 1, $4) "
                "ON CONFLICT (account_id, data_key) DO UPDATE SET value = excluded.value, is_public = 1, "
                "updated_at = excluded.updated_at",
                {playerId, std::string(kUnlockedKey), opening.unlockedAvatars, now});
    s.ExecLater("INSERT INTO pack_openings (account_id, item_id, partners, created_at) VALUES ($1, $2, $3, $4)",
                {playerId, itemId, std::to_string(opening.partners[0]) + "," + std::to_string(opening.partners[1]), now});
  });
  return opening;
}

// Starting a cup drops the account's unfinished one, whose id then gives CupNotFound. An account
// thus has one running cup at most.
std::string RewardStore::StartCup(const std::string& playerId, I now) {
  const std::string cupId = Crypto::RandomHex(8);
  db_.Transact([&](SqlSession& s) {
    // Only won cups are kept: an account holds its open cup and its prizes'
    // records, which grow no faster than cups can be played.
    s.Exec("DELETE FROM cup_runs WHERE account_id = $1 AND won = 0", {playerId});
    s.ExecLater("INSERT INTO cup_runs (account_id, cup_id, started_at) VALUES ($1, $2, $3)", {playerId, cupId, now});
  });
  return cupId;
}

CupFinish RewardStore::FinishCup(const std::string& playerId, const std::string& cupId, bool won, I now) {
  CupFinish finish;
  db_.Transact([&](SqlSession& s) {
    finish = {};
    // The condition on finished_at lets a cup be finished once. A second call matches no row, so
    // the prize cannot be granted twice.
    SqlResult run = s.Exec(
        "UPDATE cup_runs SET finished_at = $3, won = $4 WHERE account_id = $1 AND cup_id = $2 AND finished_at = 0 "
        "RETURNING started_at",
        {playerId, cupId, now, I{won ? 1 : 0}});
    if (run.Empty()) throw ApiError(ErrorCode::CupNotFound, "No cup of this player is running under that id");
    // The throw undoes the UPDATE above, so the cup is still running and can be finished later
    // under the same id.
    if (now - run.rows[0].Int(0) < options_.minCupMs) {
      throw ApiError(ErrorCode::CupTooFast, "A cup's four matches take longer than that");
    }
    finish.won = won;
    if (!won) return;
    const CatalogItem* prize = seed_.Item(seed_.DefaultCatalog(), options_.cupPrizeItem);
    if (!prize) throw ApiError(ErrorCode::ItemNotFound, "The cup's prize is not in the catalog");
    const ItemInstance granted = InventoryGrant::Add(s, playerId, *prize, now);
    finish.prizeInstanceId = granted.instanceId;
    // The number is 0 when the granted item has no count of uses.
    finish.prizeUses = granted.remainingUses.value_or(0);
  });
  return finish;
}

// Pays a win that the client reports, held within limits: a bonus that fits the table's size, a
// least time between wins and a ceiling of coins per day.
Grant RewardStore::MatchWin(const std::string& playerId, int tableSize, I bonus, I now) {
  if (tableSize < 1 || tableSize > 3) throw ApiError(ErrorCode::AmountOutOfRange, "tableSize is 1, 2 or 3");
  if (bonus < 0 || bonus > options_.maxBonusPerSeat * tableSize) {
    throw ApiError(ErrorCode::AmountOutOfRange, "No team of that size has that bonus");
  }
  const I amount = options_.matchWinBase + bonus;
  Grant grant;
  db_.Transact([&](SqlSession& s) {
    // A new clock starts exactly one minimum match in the past, so the first win passes the check
    // below.
    Clock c = TakeClock(s, playerId, "matchwin", now - options_.minMatchMs);
    if (now - c.lastAt < options_.minMatchMs) {
      throw ApiError(ErrorCode::RewardLimitReached, "A match cannot be won that quickly after the last one");
    }
    RollWindow(c, now);
    // A win is paid whole or not at all. With a limit of 1000 and 950 paid today, a win of 60 is
    // refused, while one of 50 still fits.
    if (c.windowTotal + amount > options_.maxMatchCoinsPerDay) {
      throw ApiError(ErrorCode::RewardLimitReached, "Today's coins from match wins are all paid");
    }
    c.windowTotal += amount;
    c.lastAt = now;
    grant = Pay(s, playerId, options_.currency, amount, "match win " + std::to_string(tableSize) + "x" +
                                                            std::to_string(tableSize), now);
    SaveClock(s, playerId, "matchwin", c);
  });
  return grant;
}

}  // namespace cloud

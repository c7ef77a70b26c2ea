/*
 * Takes stakes for online matches, records how each player's match ended and pays or returns the
 * pot. Stake opens a match row and adds players to it; Report and Left write one mark per player
 * and then call SettleIfDone, which waits, refunds or pays. SweepAbandoned refunds the open
 * matches whose deadline passed. The writing paths lock the match row first and only then read its
 * players, so two calls on one match run one after the other. A match leaves the state "open"
 * once, through Settle, and after that it moves no more coins.
 */
#include "platform/cloud/server/MatchStore.h"

#include <algorithm>
#include <optional>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/server/StoreStatements.h"

namespace cloud {
namespace {

using I = std::int64_t;

// The locked match row as read by LockMatch. It is a copy, so later UPDATEs in the same
// transaction do not show in it.
struct MatchRow {
  std::string state;
  std::string outcome;
  I stake = 0;
  I players = 0;
  // Counts every kind of mark: results, forfeits and leavers. Stake subtracts the kLeft marks to
  // see whether play has begun.
  I reports = 0;
  // Written when the match is settled. While it is open, StatusOf works the pot out with PotOf
  // instead.
  I pot = 0;
  // In milliseconds, on the clock of the callers' now. A stake sets it anew; a report or a leaver
  // can only bring it closer.
  I deadline = 0;
};

// The house puts in a second stake for a player alone against bots.
I PotOf(const MatchRow& m) { return m.stake * m.players + (m.players == 1 ? m.stake : 0); }

// A write that changes nothing takes the match's row lock (PostgreSQL; SQLite
// has one writer) before anything about it is read.
std::optional<MatchRow> LockMatch(SqlSession& s, const std::string& room, const std::string& match) {
  // RETURNING hands back the row as it stands once the lock is held, so no second SELECT is
  // needed. The columns are read by position below and must keep this order.
  SqlResult r = s.Exec(
      "UPDATE matches SET players = players WHERE room = $1 AND match_id = $2 "
      "RETURNING state, outcome, stake, players, reports, pot, deadline",
      {room, match});
  // No row means nobody has staked here yet. Report answers that with NotStaked, Left with false.
  if (r.Empty()) return std::nullopt;
  const SqlRow& row = r.rows[0];
  return MatchRow{row.Text(0), row.Text(1), row.Int(2), row.Int(3), row.Int(4), row.Int(5), row.Int(6)};
}

// Names the match in ledger reasons, as in "stake room1/m7", "pot room1/m7" or "refund room1/m7
// abandoned".
std::string Tag(const std::string& room, const std::string& match) { return room + "/" + match; }

// Stored as the digest of a player who left the match: it lost, and the
// others settle without it. kForfeit by its own word, kLeft by the room
// service's (its client went without a word).
constexpr const char* kForfeit = "-";
// Kept apart from kForfeit for two reasons: a leaver does not close a table that is still filling,
// and when nobody finished, its presence leads to a refund instead of the house keeping the pot.
constexpr const char* kLeft = "~";

// True for both marks. An empty digest is not gone: that player has still to report, and it holds
// up the settlement.
bool Gone(const std::string& digest) { return digest == kForfeit || digest == kLeft; }

// A missing balance row reads as 0 here, whereas Credit and Stake treat it as an unknown currency
// and throw.
I BalanceOf(SqlSession& s, const std::string& playerId, const std::string& currency) {
  SqlResult r = s.Exec("SELECT amount FROM balances WHERE account_id = $1 AND currency = $2", {playerId, currency});
  return r.Empty() ? 0 : r.rows[0].Int(0);
}

// Adds coins and writes the ledger line with the balance that resulted. It must run in the
// transaction that settles the match, so that coins and state change together or not at all.
void Credit(SqlSession& s, const std::string& playerId, const std::string& currency, I amount,
            const std::string& reason, I now) {
  // A share of 0 leaves neither a balance change nor a ledger line.
  if (amount <= 0) return;
  SqlResult r = s.Exec(statements::kAddBalance, {amount, playerId, currency});
  if (r.Empty()) throw ApiError(ErrorCode::CurrencyNotFound, "Currency not found: " + currency);
  s.ExecLater(statements::kInsertLedger, {playerId, currency, amount, r.rows[0].Int(0), reason, now});
}

// One staked player. The digest tells where it stands: empty while it has not reported, kForfeit
// or kLeft once it is gone, otherwise the digest of its result. The winners are the sorted,
// comma-joined list that Report builds.
struct PlayerRow {
  std::string account;
  I stake = 0;
  std::string digest;
  std::string winners;
  I payout = 0;
};

// Reads all who staked, leavers included, since their stakes stay in the pot. The order by account
// makes the payments of a match run in the same order each time.
std::vector<PlayerRow> Players(SqlSession& s, const std::string& room, const std::string& match) {
  std::vector<PlayerRow> out;
  for (const SqlRow& row : s.Exec("SELECT account_id, stake, digest, winners, payout FROM match_players "
                                  "WHERE room = $1 AND match_id = $2 ORDER BY account_id",
                                  {room, match})
                               .rows) {
    out.push_back({row.Text(0), row.Int(1), row.Text(2), row.Text(3), row.Int(4)});
  }
  return out;
}

// The pointer goes into the given vector, so it holds only while that vector lives unchanged. Null
// means the account has no stake in the match.
const PlayerRow* Find(const std::vector<PlayerRow>& players, const std::string& account) {
  for (const PlayerRow& p : players)
    if (p.account == account) return &p;
  return nullptr;
}

// Undoes the joining in Report: "a,b" gives "a" and "b". An empty list gives no entries, which
// stands for a win by the bots. Account ids must hold no comma, or one id would come back as two.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Closes the match with its final figures. The house_in is what the house added and house_out what
// it kept, so pot = payouts + house_out for a paid match. Callers credit the players first, in the
// same transaction.
void Settle(SqlSession& s, const std::string& room, const std::string& match, const char* state,
            const char* outcome, I pot, I houseIn, I houseOut, I now) {
  s.Exec("UPDATE matches SET state = $1, outcome = $2, pot = $3, house_in = $4, house_out = $5, settled_at = $6 "
         "WHERE room = $7 AND match_id = $8",
         {std::string(state), std::string(outcome), pot, houseIn, houseOut, now, room, match});
}

constexpr I kDayMs = 24LL * 3600 * 1000;

// A lone human's win against bots is paid from the house on its client's
// word alone (no server sees the match), so each account has only so many
// such wins a day; past them it wins back its own stake.
bool HouseStakes(SqlSession& s, const MatchRow& m, const std::vector<std::string>& winners, I perDay, I now) {
  // With two or more humans the pot is made of their own stakes alone.
  if (m.players != 1) return false;
  // When the bots won, the house's stake goes in and comes straight back as house_out, so the
  // daily limit does not matter.
  if (winners.empty()) return true;
  // Only wins the house really paid for count: a win past the limit has house_in 0 and does not
  // prolong the block. The window is the last 24 hours before now, not a calendar day.
  SqlResult won = s.Exec(
      "SELECT COUNT(*) FROM match_players p JOIN matches m ON m.room = p.room AND m.match_id = p.match_id "
      "WHERE p.account_id = $1 AND m.players = 1 AND m.house_in > 0 AND p.payout > 0 AND m.settled_at > $2",
      {winners[0], now - kDayMs});
  return won.rows[0].Int(0) < perDay;
}

// Shares the pot equally among the winners, with the house's stake decided here and not by PotOf.
// A lone winner staking 100 gets 200, or its own 100 back once past the daily limit.
void Pay(SqlSession& s, const std::string& room, const std::string& match, const MatchRow& m,
         const std::vector<std::string>& winners, const std::string& currency, I housePerDay, I now) {
  const I houseIn = HouseStakes(s, m, winners, housePerDay, now) ? m.stake : 0;
  const I pot = m.stake * m.players + houseIn;
  // Whole coins only, and the rest stays with the house. Five stakes of 100 and three winners give
  // 500 / 3 = 166 each, and house_out is 500 - 498 = 2. Without winners the share is 0 and
  // house_out is the whole pot.
  const I share = winners.empty() ? 0 : pot / static_cast<I>(winners.size());
  for (const std::string& w : winners) {
    Credit(s, w, currency, share, "pot " + Tag(room, match), now);
    s.Exec("UPDATE match_players SET payout = $1 WHERE room = $2 AND match_id = $3 AND account_id = $4",
           {share, room, match, w});
  }
  Settle(s, room, match, "paid", "agreed", pot, houseIn, pot - share * static_cast<I>(winners.size()), now);
}

// Gives everyone its own stake back, those who forfeited or left included. The house neither adds
// nor keeps anything, and the payout equals the stake.
void Refund(SqlSession& s, const std::string& room, const std::string& match, const MatchRow& m,
            const std::vector<PlayerRow>& players, const char* outcome, const std::string& currency, I now) {
  for (const PlayerRow& p : players) {
    Credit(s, p.account, currency, p.stake, "refund " + Tag(room, match) + " " + outcome, now);
    s.Exec("UPDATE match_players SET payout = stake WHERE room = $1 AND match_id = $2 AND account_id = $3",
           {room, match, p.account});
  }
  Settle(s, room, match, "refunded", outcome, m.stake * m.players, 0, 0, now);
}

// Builds the answer from the rows as they are now, so a caller that has just written or settled
// must call it last. It needs the player's own stake row: someone outside the match gets
// NotStaked, just as for a match that does not exist.
MatchState StatusOf(SqlSession& s, const std::string& playerId, const std::string& room, const std::string& match,
                     const std::string& currency) {
  SqlResult r = s.Exec("SELECT state, outcome, stake, players, reports, pot FROM matches "
                       "WHERE room = $1 AND match_id = $2",
                       {room, match});
  SqlResult me = s.Exec("SELECT payout FROM match_players WHERE room = $1 AND match_id = $2 AND account_id = $3",
                        {room, match, playerId});
  if (r.Empty() || me.Empty()) throw ApiError(ErrorCode::NotStaked, "You have no stake in this match");
  const SqlRow& row = r.rows[0];
  MatchState out;
  out.room = room;
  out.match = match;
  out.state = row.Text(0);
  out.outcome = row.Text(1);
  out.stake = row.Int(2);
  out.players = row.Int(3);
  out.reports = row.Int(4);
  // PotOf looks only at stake and players, so the last two fields can be 0.
  MatchRow open{out.state, out.outcome, out.stake, out.players, out.reports, 0, 0};
  out.pot = out.state == "open" ? PotOf(open) : row.Int(5);
  out.payout = out.state == "open" ? 0 : me.rows[0].Int(0);
  out.balance = BalanceOf(s, playerId, currency);
  return out;
}

// Settles once every staked player is accounted for: a result, a forfeit or
// the room service's word that it left. The results, not the leavers, agree
// or differ. Nobody who left is paid; a side whose humans all left has lost,
// so the pot goes to those who stayed on the other. A match that nobody
// finished is refunded, unless everyone forfeited by its own word (the house
// keeps that pot); a leaver's stake before the table filled does not close it.
void SettleIfDone(SqlSession& s, const std::string& room, const std::string& match, const MatchRow& m,
                  const MatchRules& rules, I now) {
  // Read again rather than passed in, so that the mark the caller has just written is among them.
  const std::vector<PlayerRow> players = Players(s, room, match);
  const PlayerRow* result = nullptr;
  bool anyLeft = false;
  for (const PlayerRow& p : players) {
    if (p.digest == kLeft) anyLeft = true;
    if (p.digest.empty() || Gone(p.digest)) continue;
    // Equal digests with different winners are a disagreement too. This comes before the wait for
    // missing reports, so two reports that differ refund the match at once, even if a third player
    // is still silent.
    if (result && (p.digest != result->digest || p.winners != result->winners))
      return Refund(s, room, match, m, players, "disagreed", rules.currency, now);
    if (!result) result = &p;
  }
  // Someone has still to report. The match stays open until that player reports or leaves, or the
  // sweep finds its deadline passed.
  for (const PlayerRow& p : players)
    if (p.digest.empty()) return;
  if (!result && anyLeft) {
    // Nobody finished it, unless someone still stakes (the table may be
    // filling): refunded as abandoned by the sweep once the report window is over.
    s.Exec("UPDATE matches SET deadline = $1 WHERE room = $2 AND match_id = $3",
           {std::min(m.deadline, now + rules.reportWindowMs), room, match});
    return;
  }
  // All results agree by now, so the first one speaks for all. No result at all means everyone
  // forfeited: nobody is named and Pay leaves the pot to the house.
  const std::vector<std::string> named = result ? Split(result->winners) : std::vector<std::string>{};
  auto gone = [&](const std::string& account) {
    const PlayerRow* p = Find(players, account);
    return !p || Gone(p->digest);
  };
  // A named winner who left gets no share, and those who stayed divide the whole pot. If A and B
  // won and B left, A takes both shares.
  std::vector<std::string> paid;
  for (const std::string& w : named)
    if (!gone(w)) paid.push_back(w);
  // Every named winner is gone, so the pot goes to the players who stayed on the other side. There
  // is at least one: the reporter of the result is not gone and is not among the named. A win by
  // the bots names nobody and skips this.
  if (paid.empty() && !named.empty()) {
    for (const PlayerRow& p : players)
      if (!gone(p.account) && std::find(named.begin(), named.end(), p.account) == named.end())
        paid.push_back(p.account);
  }
  Pay(s, room, match, m, paid, rules.currency, rules.houseWinsPerDay, now);
}

// Runs work in one transaction and returns its answer. An ApiError from work passes through to the
// caller after the rollback.
template <class F>
MatchState Run(Database& db, F&& work) {
  MatchState out;
  db.Transact([&](SqlSession& s) { out = work(s); });
  return out;
}

}  // namespace

MatchStore::MatchStore(Database& db, MatchRules rules) : db_(db), rules_(std::move(rules)) {}

// The order of the checks matters: a repeat is answered before anything can refuse it, so a client
// that resends its stake gets its first one confirmed even when the match has filled or ended.
// Coins are taken only after every check on the table has passed.
MatchState MatchStore::Stake(const std::string& playerId, const std::string& room, const std::string& match,
                              I stake, I seats, I now) {
  return Run(db_, [&](SqlSession& s) {
    // The first player to stake creates the match and fixes its stake. For those who follow, the
    // conflict leaves the row as it is.
    s.Exec("INSERT INTO matches (room, match_id, stake, state, created_at, deadline) "
           "VALUES ($1, $2, $3, 'open', $4, $5) ON CONFLICT (room, match_id) DO NOTHING",
           {room, match, stake, now, now + rules_.matchTimeoutMs});
    std::optional<MatchRow> m = LockMatch(s, room, match);
    if (!m) throw ApiError(ErrorCode::Internal, "match row missing");
    if (!s.Exec("SELECT 1 FROM match_players WHERE room = $1 AND match_id = $2 AND account_id = $3",
                {room, match, playerId})
             .Empty()) {
      MatchState repeat = StatusOf(s, playerId, room, match, rules_.currency);
      repeat.repeated = true;
      return repeat;
    }
    if (m->stake != stake) {
      throw ApiError(ErrorCode::StakeMismatch,
                     "This table's stake is " + std::to_string(m->stake) + " coins, not " + std::to_string(stake));
    }
    // Someone who left the table while it filled tells nothing about the
    // result: the others may still stake.
    const I left = m->reports == 0 ? 0
                                   : s.Exec("SELECT COUNT(*) FROM match_players WHERE room = $1 AND match_id = $2 "
                                            "AND digest = $3",
                                            {room, match, std::string(kLeft)})
                                         .rows[0]
                                         .Int(0);
    // A result or a forfeit closes the table, a leaver does not. With two reports of which one is
    // kLeft, 2 > 1 and the match has begun.
    if (m->state != "open" || m->reports > left) throw ApiError(ErrorCode::MatchClosed, "This match has already begun");
    // A leaver still counts as a player: its seat is not given to another, and its stake stays in
    // the pot.
    if (m->players >= std::min(seats, rules_.maxPlayersPerMatch)) throw ApiError(ErrorCode::MatchClosed, "This match has all its players");
    // Counts over all rooms. This match is not among them, since the player has no stake in it
    // yet.
    SqlResult open = s.Exec(
        "SELECT COUNT(*) FROM match_players p JOIN matches m ON m.room = p.room AND m.match_id = p.match_id "
        "WHERE p.account_id = $1 AND m.state = 'open'",
        {playerId});
    if (open.rows[0].Int(0) >= rules_.maxOpenMatchesPerAccount) {
      throw ApiError(ErrorCode::TooManyOpenMatches,
                     "You already have stakes on " + std::to_string(rules_.maxOpenMatchesPerAccount) +
                         " unfinished tables; finish them first");
    }
    // Check and deduction are one statement, so two stakes of one account at the same time cannot
    // both spend the same coins.
    SqlResult paid = s.Exec("UPDATE balances SET amount = amount - $1 WHERE account_id = $2 AND currency = $3 "
                            "AND amount >= $1 RETURNING amount",
                            {stake, playerId, rules_.currency});
    // No row came back either because the balance is too low or because there is no such balance.
    // The second query tells the two apart for the error.
    if (paid.Empty()) {
      if (s.Exec("SELECT 1 FROM balances WHERE account_id = $1 AND currency = $2", {playerId, rules_.currency})
              .Empty()) {
        throw ApiError(ErrorCode::CurrencyNotFound, "Currency not found: " + rules_.currency);
      }
      throw ApiError(ErrorCode::InsufficientFunds,
                     "Not enough coins: this table's stake is " + std::to_string(stake) + " coins");
    }
    s.ExecLater(statements::kInsertLedger,
                {playerId, rules_.currency, -stake, paid.rows[0].Int(0), "stake " + Tag(room, match), now});
    s.Exec("INSERT INTO match_players (room, match_id, account_id, stake, created_at) VALUES ($1, $2, $3, $4, $5)",
           {room, match, playerId, stake, now});
    // Each new stake gives the match the full timeout again, which also undoes a deadline
    // shortened by a leaver.
    s.Exec("UPDATE matches SET players = players + 1, deadline = $1 WHERE room = $2 AND match_id = $3",
           {now + rules_.matchTimeoutMs, room, match});
    return StatusOf(s, playerId, room, match, rules_.currency);
  });
}

// Records one player's word on the result and settles the match if that was the last one missing.
// An empty result is a forfeit, and its list of winners is ignored.
MatchState MatchStore::Report(const std::string& playerId, const std::string& room, const std::string& match,
                               const std::string& result, std::vector<std::string> winners, I now) {
  const bool forfeit = result.empty();
  const std::string digest = forfeit ? kForfeit : result;
  if (forfeit) winners.clear();
  // Sorted and without duplicates, the same winners give the same text in whatever order a client
  // names them: "b,a,b" and "a,b" both become "a,b". SettleIfDone compares these texts.
  std::sort(winners.begin(), winners.end());
  winners.erase(std::unique(winners.begin(), winners.end()), winners.end());
  std::string winnerList;
  for (const std::string& w : winners) winnerList += (winnerList.empty() ? "" : ",") + w;
  return Run(db_, [&](SqlSession& s) {
    std::optional<MatchRow> m = LockMatch(s, room, match);
    if (!m) throw ApiError(ErrorCode::NotStaked, "You have no stake in this match");
    const std::vector<PlayerRow> players = Players(s, room, match);
    const PlayerRow* me = Find(players, playerId);
    if (!me) throw ApiError(ErrorCode::NotStaked, "You have no stake in this match");
    // A second report is fine if it says the same as the first. After the room service's kLeft a
    // forfeit counts as the same thing, while a result is refused, because the leaver has lost
    // already.
    if (!me->digest.empty()) {
      const bool leftBefore = me->digest == kLeft && forfeit;
      if (me->digest == kLeft && !leftBefore)
        throw ApiError(ErrorCode::ReportChanged, "You left this table before its end: the match counts as lost");
      if (!leftBefore && (me->digest != digest || me->winners != winnerList)) {
        throw ApiError(ErrorCode::ReportChanged, "This match's result was already reported otherwise");
      }
      MatchState repeat = StatusOf(s, playerId, room, match, rules_.currency);
      repeat.repeated = true;
      return repeat;
    }
    // A report after the match was settled (abandoned) changes nothing.
    if (m->state != "open") return StatusOf(s, playerId, room, match, rules_.currency);
    // Otherwise a share could go to an account that put nothing in.
    for (const std::string& w : winners) {
      if (!Find(players, w)) throw ApiError(ErrorCode::InvalidRequest, "A winner has no stake in this match");
    }
    s.Exec("UPDATE match_players SET digest = $1, winners = $2, reported_at = $3 "
           "WHERE room = $4 AND match_id = $5 AND account_id = $6",
           {digest, winnerList, now, room, match, playerId});
    // The first result opens the window the others have to report in; a
    // leaver's mark opens none.
    bool firstResult = !forfeit;
    // Looks at the others' marks as they were before this report. Once one of them has given a
    // result, the window is already running and is not moved.
    for (const PlayerRow& p : players)
      if (p.account != playerId && !p.digest.empty() && !Gone(p.digest)) firstResult = false;
    // The earlier of the two, so a report never prolongs a match. With the default rules, a first
    // result ten minutes after the last stake moves the deadline from three hours to twelve
    // minutes after that stake.
    const I deadline = firstResult ? std::min(m->deadline, now + rules_.reportWindowMs) : m->deadline;
    s.Exec("UPDATE matches SET reports = reports + 1, deadline = $1 WHERE room = $2 AND match_id = $3",
           {deadline, room, match});
    m->reports += 1;
    SettleIfDone(s, room, match, *m, rules_, now);
    return StatusOf(s, playerId, room, match, rules_.currency);
  });
}

// Marks a silent player as gone. This may be the last mark the match waited for, so it settles
// just as a report does.
bool MatchStore::Left(const std::string& playerId, const std::string& room, const std::string& match, I now) {
  bool recorded = false;
  db_.Transact([&](SqlSession& s) {
    // Reset inside the transaction, so that an early return leaves false whatever an earlier run
    // of this block had set.
    recorded = false;
    std::optional<MatchRow> m = LockMatch(s, room, match);
    if (!m || m->state != "open") return;
    const std::vector<PlayerRow> players = Players(s, room, match);
    const PlayerRow* me = Find(players, playerId);
    // What the player said itself stands: a report made before it left.
    if (!me || !me->digest.empty()) return;
    s.Exec("UPDATE match_players SET digest = $1, winners = '', reported_at = $2 "
           "WHERE room = $3 AND match_id = $4 AND account_id = $5",
           {std::string(kLeft), now, room, match, playerId});
    // The deadline stays as it is here. SettleIfDone shortens it if everyone is gone without a
    // result.
    s.Exec("UPDATE matches SET reports = reports + 1 WHERE room = $1 AND match_id = $2", {room, match});
    m->reports += 1;
    SettleIfDone(s, room, match, *m, rules_, now);
    recorded = true;
  });
  return recorded;
}

MatchState MatchStore::Status(const std::string& playerId, const std::string& room, const std::string& match) {
  MatchState out;
  db_.Read([&](SqlSession& s) { out = StatusOf(s, playerId, room, match, rules_.currency); });
  return out;
}

// Lists at most limit matches, the longest overdue first, and refunds them one by one. The count
// can be lower than the list, since a match may settle or gain time in between.
I MatchStore::SweepAbandoned(I now, I limit) {
  std::vector<std::pair<std::string, std::string>> due;
  db_.Read([&](SqlSession& s) {
    due.clear();
    for (const SqlRow& row : s.Exec("SELECT room, match_id FROM matches WHERE state = 'open' AND deadline <= $1 "
                                    "ORDER BY deadline LIMIT $2",
                                    {now, limit})
                                 .rows) {
      due.emplace_back(row.Text(0), row.Text(1));
    }
  });
  I refunded = 0;
  for (const auto& [room, match] : due) {
    // Each in its own transaction, checked again under the lock: a report
    // may have settled it since the list was read.
    bool done = false;
    db_.Transact([&](SqlSession& s) {
      done = false;
      std::optional<MatchRow> m = LockMatch(s, room, match);
      // A new stake can have moved the deadline forward since the list was read, so the deadline
      // is compared again along with the state.
      if (!m || m->state != "open" || m->deadline > now) return;
      Refund(s, room, match, *m, Players(s, room, match), "abandoned", rules_.currency, now);
      done = true;
    });
    refunded += done ? 1 : 0;
  }
  return refunded;
}

}  // namespace cloud

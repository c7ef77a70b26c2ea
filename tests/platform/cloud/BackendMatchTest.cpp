// Stakes, pots and settlements of online matches, on both engines, with
// client grants switched off (as truco-server --no-client-grants runs).

#include <boost/json.hpp>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "platform/net/SignedToken.h"
#include "platform/rooms/protocol/LeaveProof.h"
#include "platform/rooms/protocol/SeatProof.h"
#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

class BackendMatches : public BackendFixture {
 protected:
  void Configure(BackendOptions& o) override {
    o.allowClientGrants = false;
    o.matchSweepMs = 0;  // swept by hand, on the test's clock
    o.matches.reportWindowMs = 60 * 1000;
    o.matches.matchTimeoutMs = 3600 * 1000;
    o.matches.houseWinsPerDay = 2;
  }

  struct Player {
    std::string token;
    std::string id;
  };
  Player Sign(const std::string& device) {
    Player p;
    p.token = Guest(device + "_Match", &p.id);
    return p;
  }
  // The room service's word that the player sits at the room, as a room node
  // on another process gives it on entering.
  static std::string Seat(const Player& p, const std::string& room = "room-1", int seats = 6,
                          std::int64_t expiresAt = 4000000000, const std::string& secret = kRoomsSecret) {
    return rooms::SeatProof::Issue({room, p.id, seats, expiresAt}, secret);
  }
  Reply Stake(const Player& p, const std::string& match, std::int64_t bestOf = 1, const std::string& room = "room-1") {
    return Post("/v1/match/stake", {{"room", room}, {"match", match}, {"bestOf", bestOf}, {"seatProof", Seat(p, room)}},
                p.token);
  }
  Reply Report(const Player& p, const std::string& match, const std::vector<const Player*>& winners,
               const std::string& digest = "ab12") {
    json::array list;
    for (const Player* w : winners) list.push_back(json::string(w->id));
    return Post("/v1/match/report", {{"room", "room-1"}, {"match", match}, {"digest", digest}, {"winners", list}},
                p.token);
  }
  // The room service's word that a player left for good, as its node sends it.
  Reply Left(const std::string& match, const std::string& player) {
    return Post("/v1/match/left",
                {{"notice", rooms::LeaveProof::Issue({"room-1", match, player, 4000000000}, kRoomsSecret)}});
  }
  std::int64_t Balance(const Player& p) { return Get("/v1/currency", p.token)["balances"].at("GO").as_int64(); }
  // What the ledger says this match moved for the player; every entry named.
  std::int64_t Moved(const Player& p, const std::string& match) {
    std::int64_t sum = 0;
    const Reply ledger = Get("/v1/currency/ledger", p.token);
    for (const json::value& e : ledger["entries"].as_array()) {
      const std::string reason(e.at("reason").as_string());
      EXPECT_FALSE(reason.empty());
      if (reason.find("room-1/" + match) != std::string::npos) sum += e.at("change").as_int64();
    }
    return sum;
  }
};

TEST_P(BackendMatches, AStakeIsTakenOnceAndRefusedInWords) {
  Player ana = Sign("ana"), bia = Sign("bia"), poor = Sign("poor");
  ASSERT_EQ(Post("/v1/currency/subtract", {{"currency", "GO"}, {"amount", 800}}, poor.token).status, 200);

  Reply first = Stake(ana, "m1", 3);
  ASSERT_EQ(first.status, 200) << json::serialize(first.body);
  EXPECT_EQ(first["stake"].as_int64(), 300);
  EXPECT_EQ(first["balance"].as_int64(), 700);
  EXPECT_EQ(first["pot"].as_int64(), 600);  // alone so far: the house's stake beside it
  EXPECT_FALSE(first["repeated"].as_bool());
  Reply again = Stake(ana, "m1", 3);
  EXPECT_TRUE(again["repeated"].as_bool());
  EXPECT_EQ(Balance(ana), 700);

  struct Case {
    const char* what;
    Player* who;
    json::object body;
    const char* code;
  };
  const std::vector<Case> refused{
      {"balance short", &poor, {{"room", "room-1"}, {"match", "m1"}, {"bestOf", 3}}, "InsufficientFunds"},
      {"another stake for the same match", &bia, {{"room", "room-1"}, {"match", "m1"}, {"bestOf", 5}}, "StakeMismatch"},
      {"an even best-of", &bia, {{"room", "room-1"}, {"match", "m2"}, {"bestOf", 2}}, "InvalidRequest"},
      {"best-of out of range", &bia, {{"room", "room-1"}, {"match", "m2"}, {"bestOf", 7}}, "AmountOutOfRange"},
      {"a match id out of the alphabet", &bia, {{"room", "room-1"}, {"match", "m 2"}, {"bestOf", 1}}, "InvalidRequest"},
      {"a room name with a control character", &bia, {{"room", "a\nb"}, {"match", "m2"}, {"bestOf", 1}}, "InvalidRequest"},
  };
  for (const Case& c : refused) {
    json::object body = c.body;
    body["seatProof"] = Seat(*c.who);
    Reply r = Post("/v1/match/stake", body, c.who->token);
    EXPECT_EQ(r.ErrorCode(), c.code) << c.what;
    EXPECT_FALSE(r.ErrorMessage().empty()) << c.what;
  }
  EXPECT_EQ(Balance(poor), 200);
  EXPECT_EQ(Balance(bia), 1000);
  EXPECT_EQ(Post("/v1/match/status", {{"room", "room-1"}, {"match", "m1"}}, poor.token).ErrorCode(), "NotStaked");
  EXPECT_EQ(Post("/v1/match/stake", {{"room", "room-1"}, {"match", "m1"}, {"bestOf", 3}}).ErrorCode(),
            "NotAuthenticated");

  // The stake travels in the answer, never the amount: identity is the session's.
  Reply joined = Stake(bia, "m1", 3);
  EXPECT_EQ(joined["players"].as_int64(), 2);
  EXPECT_EQ(joined["pot"].as_int64(), 600);

  // Unsettled tables an account may hold are bounded.
  for (int i = 2; i <= 4; ++i) ASSERT_EQ(Stake(bia, "open" + std::to_string(i)).status, 200);
  EXPECT_EQ(Stake(bia, "open5").ErrorCode(), "TooManyOpenMatches");

  // Once a result is reported the table takes no more stakes.
  ASSERT_EQ(Report(ana, "m1", {&ana}).status, 200);
  EXPECT_EQ(Stake(Sign("late"), "m1", 3).ErrorCode(), "MatchClosed");
}

TEST_P(BackendMatches, WithoutTheRoomServiceBesideItAStakeNeedsTheRoomsSeatProof) {
  Player ana = Sign("ana"), bia = Sign("bia"), caio = Sign("caio");
  const std::int64_t now = now_ / 1000;
  struct Case {
    const char* what;
    std::string proof;
  };
  const std::vector<Case> refused{
      {"none", ""},
      {"another player's", Seat(bia)},
      {"another room's", Seat(ana, "room-2")},
      {"expired", Seat(ana, "room-1", 6, now - 1)},
      {"signed with another secret", Seat(ana, "room-1", 6, 4000000000, "not-the-rooms-secret")},
      {"a room ticket", net::SignedToken::Sign(R"({"sub":")" + ana.id + R"(","exp":4000000000})", kRoomsSecret)},
      {"garbage", "not.a.proof"},
  };
  for (const Case& c : refused) {
    json::object body{{"room", "room-1"}, {"match", "m1"}, {"bestOf", 1}};
    if (!c.proof.empty()) body["seatProof"] = c.proof;
    Reply r = Post("/v1/match/stake", body, ana.token);
    EXPECT_EQ(r.ErrorCode(), "NotPermitted") << c.what;
    EXPECT_EQ(r.ErrorMessage(), "You are not at this table") << c.what;
  }
  EXPECT_EQ(Balance(ana), 1000);
  // The proof's seats bound the match's stakes: a table of two takes two.
  auto stake = [&](const Player& p) {
    return Post("/v1/match/stake", {{"room", "room-1"}, {"match", "m1"}, {"bestOf", 1}, {"seatProof", Seat(p, "room-1", 2)}},
                p.token);
  };
  EXPECT_EQ(stake(ana).status, 200);
  EXPECT_EQ(stake(bia).status, 200);
  EXPECT_EQ(stake(caio).ErrorCode(), "MatchClosed");
}

TEST_P(BackendMatches, StakesRacingOnSeveralThreadsAreTakenOnceEach) {
  std::vector<Player> players;
  for (int i = 0; i < 4; ++i) players.push_back(Sign("race" + std::to_string(i)));
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int retry = 0; retry < 3; ++retry) {
    for (const Player& p : players) {
      threads.emplace_back([&, p] {
        Reply r = Stake(p, "race", 5);
        if (r.status == 200 && !r["repeated"].as_bool()) ++taken;
      });
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(taken.load(), 4);
  for (const Player& p : players) {
    EXPECT_EQ(Balance(p), 500);
    EXPECT_EQ(Moved(p, "race"), -500);
  }
  EXPECT_EQ(Post("/v1/match/status", {{"room", "room-1"}, {"match", "race"}}, players[0].token)["players"].as_int64(), 4);
}

TEST_P(BackendMatches, AgreeingReportsPayThePotOnceToTheWinners) {
  struct Case {
    const char* what;
    int humans;
    std::vector<int> winners;     // indexes of the winning humans
    std::vector<std::int64_t> after;  // each one's balance once settled
    std::int64_t house;           // what the match cost the house (negative: it kept that much)
  };
  const std::vector<Case> cases{
      {"2x2, two humans a side", 4, {0, 1}, {1100, 1100, 900, 900}, 0},
      {"three humans, the pair wins", 3, {0, 1}, {1050, 1050, 900}, 0},
      {"three humans, the lone one wins", 3, {2}, {900, 900, 1200}, 0},
      {"five humans, the pot does not split evenly", 5, {0, 1, 2}, {1066, 1066, 1066, 900, 900}, -2},
      {"a lone human beats the bots", 1, {0}, {1100}, 100},
      {"a lone human loses to the bots", 1, {}, {900}, -100},
      {"two humans on one side lose to bots", 2, {}, {900, 900}, -200},
  };
  int table = 0;
  for (const Case& c : cases) {
    const std::string match = "t" + std::to_string(++table);
    std::vector<Player> humans;
    for (int i = 0; i < c.humans; ++i) humans.push_back(Sign(match + "h" + std::to_string(i)));
    for (const Player& h : humans) ASSERT_EQ(Stake(h, match).status, 200) << c.what;
    std::vector<const Player*> winners;
    for (int w : c.winners) winners.push_back(&humans[w]);
    for (int i = 0; i < c.humans; ++i) {
      Reply r = Report(humans[i], match, winners);
      ASSERT_EQ(r.status, 200) << c.what << " " << json::serialize(r.body);
      EXPECT_EQ(r["state"].as_string(), i + 1 < c.humans ? "open" : "paid") << c.what;
    }
    // A report sent again (a retry) is answered, not paid again.
    Reply retry = Report(humans[0], match, winners);
    EXPECT_TRUE(retry["repeated"].as_bool()) << c.what;
    EXPECT_EQ(retry["outcome"].as_string(), "agreed") << c.what;
    std::int64_t moved = 0;
    for (int i = 0; i < c.humans; ++i) {
      EXPECT_EQ(Balance(humans[i]), c.after[i]) << c.what << " human " << i;
      moved += Moved(humans[i], match);
    }
    EXPECT_EQ(moved, c.house) << c.what;  // every coin accounted for
  }
}

TEST_P(BackendMatches, APlayerWhoLeavesForfeitsAndTheOthersSettleWithoutIt) {
  auto forfeit = [&](const Player& p, const std::string& match) {
    return Post("/v1/match/report", {{"room", "room-1"}, {"match", match}, {"forfeit", true}}, p.token);
  };
  // 2x2 with two humans a side: bia leaves, her partner ana wins with the bot
  // that took bia's seat and is paid the whole pot; caio and davi lose.
  Player ana = Sign("ana"), bia = Sign("bia"), caio = Sign("caio"), davi = Sign("davi");
  for (const Player* p : {&ana, &bia, &caio, &davi}) ASSERT_EQ(Stake(*p, "f1").status, 200);
  Reply left = forfeit(bia, "f1");
  ASSERT_EQ(left.status, 200) << json::serialize(left.body);
  EXPECT_TRUE(forfeit(bia, "f1")["repeated"].as_bool());
  EXPECT_EQ(Report(bia, "f1", {&ana, &bia}).ErrorCode(), "ReportChanged");
  now_ += 10 * 60 * 1000;  // a forfeit opens no report window: the match plays on
  EXPECT_EQ(service_->SweepMatches(), 0);
  for (const Player* p : {&ana, &caio, &davi}) ASSERT_EQ(Report(*p, "f1", {&ana, &bia}).status, 200);
  EXPECT_EQ(Balance(ana), 1300);
  EXPECT_EQ(Balance(bia), 900);
  EXPECT_EQ(Balance(caio), 900);
  EXPECT_EQ(Balance(davi), 900);

  // A lone human who leaves the bots loses its stake to the house.
  Player eva = Sign("eva");
  ASSERT_EQ(Stake(eva, "f2").status, 200);
  Reply alone = forfeit(eva, "f2");
  EXPECT_EQ(alone["state"].as_string(), "paid");
  EXPECT_EQ(alone["payout"].as_int64(), 0);
  EXPECT_EQ(Balance(eva), 900);
  EXPECT_EQ(Moved(eva, "f2"), -100);
}

TEST_P(BackendMatches, ALeaverTheRoomServiceNamesLosesItsStakeAndAMatchNobodyFinishesIsRefunded) {
  struct Case {
    const char* what;
    std::vector<const char*> humans;                  // staked, stake 100 each
    std::vector<const char*> left;                    // named by the room service, in order
    std::vector<const char*> reporters;               // who report the result, after the leaves
    std::vector<const char*> winners;                 // what they report
    std::map<std::string, std::int64_t> balances;     // afterwards
    const char* outcome;
  };
  const std::vector<Case> cases{
      {"a loser killed before reporting: the winner is paid", {"ana", "bia"}, {"ana"}, {"bia"}, {"bia"},
       {{"ana", 900}, {"bia", 1100}}, "agreed"},
      {"the bot in the leaver's seat won: a side whose humans all left loses", {"ana", "bia"}, {"ana"}, {"bia"},
       {"ana"}, {{"ana", 900}, {"bia", 1100}}, "agreed"},
      {"a leaver's partner plays on and wins the pot alone", {"ana", "bia", "caio", "davi"}, {"bia"},
       {"ana", "caio", "davi"}, {"ana", "bia"}, {{"ana", 1300}, {"bia", 900}, {"caio", 900}, {"davi", 900}},
       "agreed"},
      {"every human left: refunded", {"ana", "bia"}, {"ana", "bia"}, {}, {}, {{"ana", 1000}, {"bia", 1000}},
       "abandoned"},
      {"a lone human against bots left: refunded", {"eva"}, {"eva"}, {}, {}, {{"eva", 1000}}, "abandoned"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string match = "left" + std::to_string(++n);
    std::map<std::string, Player> p;
    for (const char* h : c.humans) {
      p[h] = Sign(std::string(h) + std::to_string(n));
      ASSERT_EQ(Stake(p[h], match).status, 200) << c.what;
    }
    for (const char* l : c.left) {
      Reply r = Left(match, p[l].id);
      ASSERT_EQ(r.status, 200) << c.what << json::serialize(r.body);
      EXPECT_TRUE(r["recorded"].as_bool()) << c.what;
      EXPECT_FALSE(Left(match, p[l].id)["recorded"].as_bool()) << c.what;  // once
    }
    std::vector<const Player*> winners;
    for (const char* w : c.winners) winners.push_back(&p[w]);
    for (const char* r : c.reporters) ASSERT_EQ(Report(p[r], match, winners).status, 200) << c.what;
    if (c.reporters.empty()) {
      // Nobody finished it: refunded once the report window is over (someone may still stake).
      EXPECT_EQ(service_->SweepMatches(), 0) << c.what;
      now_ += 60 * 1000;
      EXPECT_EQ(service_->SweepMatches(), 1) << c.what;
    } else {
      EXPECT_EQ(service_->SweepMatches(), 0) << c.what;  // settled already, by the word of who left
    }
    for (const auto& [who, balance] : c.balances) EXPECT_EQ(Balance(p[who]), balance) << c.what << " " << who;
    Reply status = Post("/v1/match/status", {{"room", "room-1"}, {"match", match}}, p[c.humans[0]].token);
    EXPECT_EQ(status["outcome"].as_string(), c.outcome) << c.what;
  }
}

TEST_P(BackendMatches, ALeaveNoticeNeverOverridesAReportAndOnlyTheRoomServiceMakesOne) {
  Player ana = Sign("ana"), bia = Sign("bia");
  for (const Player* p : {&ana, &bia}) ASSERT_EQ(Stake(*p, "n1").status, 200);
  // Reported, then left the table: the report stands.
  ASSERT_EQ(Report(bia, "n1", {&bia}).status, 200);
  EXPECT_FALSE(Left("n1", bia.id)["recorded"].as_bool());
  // Forged notices change nothing: another secret, an expired one, a seat
  // proof passed for one, a client's made-up text.
  struct Forged {
    const char* what;
    std::string notice;
  };
  const std::vector<Forged> forged{
      {"another secret", rooms::LeaveProof::Issue({"room-1", "n1", ana.id, 4000000000}, "guessed")},
      {"expired", rooms::LeaveProof::Issue({"room-1", "n1", ana.id, now_ / 1000}, kRoomsSecret)},
      {"a seat proof", Seat(ana)},
      {"made up", "eyJraW5kIjoibGVmdCJ9.AAAA"},
  };
  for (const Forged& f : forged) {
    Reply r = Post("/v1/match/left", {{"notice", f.notice}}, bia.token);
    EXPECT_EQ(r.status, 403) << f.what;
    EXPECT_EQ(r.ErrorCode(), "NotPermitted") << f.what;
  }
  Reply open = Post("/v1/match/status", {{"room", "room-1"}, {"match", "n1"}}, ana.token);
  EXPECT_EQ(open["state"].as_string(), "open");
  EXPECT_EQ(open["reports"].as_int64(), 1);
  // The real one: ana lost and left, bia is paid.
  EXPECT_TRUE(Left("n1", ana.id)["recorded"].as_bool());
  EXPECT_EQ(Balance(bia), 1100);
  EXPECT_EQ(Balance(ana), 900);
  // A leaver's report afterwards is refused in words; its forfeit is a repeat.
  Player caio = Sign("caio"), davi = Sign("davi");
  for (const Player* p : {&caio, &davi}) ASSERT_EQ(Stake(*p, "n2").status, 200);
  ASSERT_TRUE(Left("n2", caio.id)["recorded"].as_bool());
  Reply late = Report(caio, "n2", {&caio});
  EXPECT_EQ(late.ErrorCode(), "ReportChanged");
  EXPECT_EQ(late.ErrorMessage(), "You left this table before its end: the match counts as lost");
  EXPECT_TRUE(Post("/v1/match/report", {{"room", "room-1"}, {"match", "n2"}, {"forfeit", true}}, caio.token)["repeated"]
                  .as_bool());

  // One who staked and left while the table filled neither closes it to the
  // others nor has it refunded before they play; a result closes it.
  Player eva = Sign("eva"), fabi = Sign("fabi"), gil = Sign("gil");
  ASSERT_EQ(Stake(eva, "n3").status, 200);
  ASSERT_TRUE(Left("n3", eva.id)["recorded"].as_bool());
  ASSERT_EQ(Stake(fabi, "n3").status, 200);
  ASSERT_EQ(Report(fabi, "n3", {&fabi}).status, 200);
  EXPECT_EQ(Balance(fabi), 1100);
  EXPECT_EQ(Stake(gil, "n3").ErrorCode(), "MatchClosed");
}

TEST_P(BackendMatches, TheHouseStakesBesideALoneHumanOnlySoManyWinsADay) {
  Player eva = Sign("eva");
  std::vector<std::int64_t> pots;
  for (const char* match : {"h1", "h2", "h3"}) {
    ASSERT_EQ(Stake(eva, match, 5).status, 200);
    pots.push_back(Report(eva, match, {&eva})["pot"].as_int64());
  }
  EXPECT_EQ(pots, (std::vector<std::int64_t>{1000, 1000, 500}));  // the third wins back its stake
  EXPECT_EQ(Balance(eva), 2000);
  now_ += 24 * 3600 * 1000 + 1;
  eva = Sign("eva");  // the same account, a session of the new day
  ASSERT_EQ(Stake(eva, "h4", 5).status, 200);
  EXPECT_EQ(Report(eva, "h4", {&eva})["pot"].as_int64(), 1000);
  // A loss is the house's to keep whatever the count.
  ASSERT_EQ(Stake(eva, "h5", 5).status, 200);
  EXPECT_EQ(Report(eva, "h5", {})["pot"].as_int64(), 1000);
  EXPECT_EQ(Balance(eva), 2000);
}

TEST_P(BackendMatches, DisagreeingReportsRefundEveryStake) {
  Player ana = Sign("ana"), bia = Sign("bia"), caio = Sign("caio");
  for (const Player* p : {&ana, &bia, &caio}) ASSERT_EQ(Stake(*p, "d1", 3).status, 200);
  ASSERT_EQ(Report(ana, "d1", {&ana}).status, 200);
  EXPECT_EQ(Report(ana, "d1", {&bia}).ErrorCode(), "ReportChanged");
  EXPECT_EQ(Report(Sign("stranger"), "d1", {}).ErrorCode(), "NotStaked");
  EXPECT_EQ(Report(bia, "d1", {&ana, &ana}, "zz").ErrorCode(), "InvalidRequest");  // not hexadecimal
  Player stranger = Sign("stranger2");
  EXPECT_EQ(Report(bia, "d1", {&stranger}).ErrorCode(), "InvalidRequest");  // a winner without a stake

  Reply differs = Report(bia, "d1", {&ana}, "cd34");  // same winner, another state
  ASSERT_EQ(differs.status, 200);
  EXPECT_EQ(differs["state"].as_string(), "refunded");
  EXPECT_EQ(differs["outcome"].as_string(), "disagreed");
  EXPECT_EQ(differs["payout"].as_int64(), 300);
  Reply late = Report(caio, "d1", {&ana});  // the last report finds it settled
  EXPECT_EQ(late["state"].as_string(), "refunded");
  for (const Player* p : {&ana, &bia, &caio}) {
    EXPECT_EQ(Balance(*p), 1000);
    EXPECT_EQ(Moved(*p, "d1"), 0);
  }
}

TEST_P(BackendMatches, AnAbandonedMatchIsRefundedByTheSweepOnTheServiceClock) {
  Player ana = Sign("ana"), bia = Sign("bia"), caio = Sign("caio");
  ASSERT_EQ(Stake(ana, "half").status, 200);
  ASSERT_EQ(Stake(bia, "half").status, 200);
  ASSERT_EQ(Stake(caio, "silent").status, 200);
  ASSERT_EQ(Report(ana, "half", {&ana}).status, 200);  // bia never reports

  now_ += 59 * 1000;
  EXPECT_EQ(service_->SweepMatches(), 0);
  now_ += 2 * 1000;  // the report window is over
  EXPECT_EQ(service_->SweepMatches(), 1);
  EXPECT_EQ(Post("/v1/match/status", {{"room", "room-1"}, {"match", "half"}}, bia.token)["outcome"].as_string(),
            "abandoned");
  Reply late = Report(bia, "half", {&ana});
  EXPECT_EQ(late["state"].as_string(), "refunded");
  EXPECT_EQ(Balance(ana), 1000);
  EXPECT_EQ(Balance(bia), 1000);

  EXPECT_EQ(Balance(caio), 900);  // no report at all: refunded after the match's time limit
  now_ += 3600 * 1000;
  EXPECT_EQ(service_->SweepMatches(), 1);
  EXPECT_EQ(service_->SweepMatches(), 0);
  EXPECT_EQ(Balance(caio), 1000);
  EXPECT_EQ(Moved(caio, "silent"), 0);
}

// With the room service beside it, the backend asks who sits at a table.
class BackendMatchesAtTables : public BackendMatches {
 protected:
  void Configure(BackendOptions& o) override {
    BackendMatches::Configure(o);
    o.roomSeats = [this](const std::string& room, const std::string& player) -> std::optional<int> {
      auto table = tables_.find(room);
      if (table == tables_.end() || !table->second.second.count(player)) return std::nullopt;
      return table->second.first;
    };
  }
  std::map<std::string, std::pair<int, std::set<std::string>>> tables_;  // room: seats, members
};

TEST_P(BackendMatchesAtTables, OnlyPlayersAtTheTableStakeAndNoMoreThanItsSeats) {
  Player ana = Sign("ana"), bia = Sign("bia"), caio = Sign("caio"), stranger = Sign("stranger");
  tables_["room-1"] = {2, {ana.id, bia.id, caio.id}};
  Reply refused = Stake(stranger, "m1");
  EXPECT_EQ(refused.ErrorCode(), "NotPermitted");
  EXPECT_EQ(refused.ErrorMessage(), "You are not at this table");
  EXPECT_EQ(Balance(stranger), 1000);
  ASSERT_EQ(Stake(ana, "m1").status, 200);
  ASSERT_EQ(Stake(bia, "m1").status, 200);
  EXPECT_EQ(Stake(caio, "m1").ErrorCode(), "MatchClosed");  // two seats, two stakes
  EXPECT_EQ(Stake(ana, "m1", 1, "room-2").ErrorCode(), "NotPermitted");
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendMatchesAtTables, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, BackendMatches,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres, Engine::SqliteServer), EngineName);

}  // namespace
}  // namespace cloud::testing

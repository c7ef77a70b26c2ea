#include "game/online/OnlineTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "game/online/OnlineKeys.h"

namespace truco {
namespace {

// Clients of one table joined by an in-memory room: every call goes to the
// others (or to all) in the order it was sent, as the room service relays it.
class Room {
 public:
  struct Client : OnlineTableLink {
    Room* room = nullptr;
    int index = 0;
    std::unique_ptr<OnlineTable> table;
    std::vector<std::string> notices;
    void Send(int seat, const OnlineCommand& c, bool toAll) override { room->Post(index, seat, c, toAll); }
    void Notice(const std::string& t) override { notices.push_back(t); }
  };

  // humanSeats: server positions played by people, each on its own client;
  // the first is the master and owns the bots.
  Room(MatchConfig config, std::vector<int> humanSeats, std::uint64_t seed = 7) {
    std::array<bool, kMaxSeats + 1> bot{};
    for (int s = 1; s <= config.Seats(); ++s) bot[size_t(s)] = true;
    for (int s : humanSeats) bot[size_t(s)] = false;
    clients_.resize(humanSeats.size());
    for (size_t i = 0; i < humanSeats.size(); ++i) {
      OnlineTableOptions o;
      o.config = config;
      o.mySeat = humanSeats[i];
      o.master = i == 0;
      o.bot = bot;
      o.seed = seed * 31 + i;
      clients_[i].room = this;
      clients_[i].index = int(i);
      clients_[i].table = std::make_unique<OnlineTable>(o, clients_[i]);
    }
    alive_.assign(clients_.size(), true);
    pausedUntil_.assign(clients_.size(), 0);
  }

  void Post(int from, int seat, const OnlineCommand& c, bool toAll) {
    if (!alive_[size_t(from)]) return;
    for (size_t j = 0; j < clients_.size(); ++j)
      if ((toAll || int(j) != from) && alive_[j]) wire_.emplace_back(int(j), seat, c, from == master_);
  }
  void Deliver() {
    while (!wire_.empty()) {
      auto [to, seat, c, fromMaster] = wire_.front();
      wire_.pop_front();
      if (!alive_[size_t(to)]) continue;
      OnlineTable& t = *clients_[size_t(to)].table;
      if (c.method == kSeatLostNotice) t.SeatLost(seat);
      else if (c.method == kMasterNotice) t.MasterChanged(to == master_);
      else t.Receive(seat, c, fromMaster);
    }
  }
  // Runs every client on one clock until all finished or one failed; `each`
  // runs before every tick.
  bool Play(double limitSeconds = 4 * 3600, const std::function<void()>& each = {},
            const std::function<void(size_t)>& afterTick = {}) {
    for (; now_ < limitSeconds; now_ += 0.05) {
      if (each) each();
      bool done = true;
      for (size_t i = 0; i < clients_.size(); ++i) {
        if (!alive_[i] || now_ < pausedUntil_[i]) continue;
        auto& c = clients_[i];
        c.table->Tick(now_);
        Deliver();
        if (afterTick) afterTick(i);
        if (!c.table->error().empty()) return false;
        done = done && c.table->finished();
      }
      if (done) return true;
    }
    return false;
  }
  // Client i loses the room: the others hear of it after all it sent, as
  // the room service tells them; when it was the master, the next one is.
  void Cut(size_t i) {
    alive_[i] = false;
    const int seat = clients_[i].table->options().mySeat;
    for (size_t j = 0; j < clients_.size(); ++j)
      if (alive_[j]) wire_.emplace_back(int(j), seat, OnlineCommand{kSeatLostNotice, {}}, false);
    if (int(i) == master_) {
      master_ = -1;
      for (size_t j = 0; j < clients_.size() && master_ < 0; ++j)
        if (alive_[j]) master_ = int(j);
      for (size_t j = 0; j < clients_.size(); ++j)
        if (alive_[j]) wire_.emplace_back(int(j), 0, OnlineCommand{kMasterNotice, {}}, false);
    }
    Deliver();
  }
  // Client i comes back with a fresh table: the master gives the seat back
  // and answers with its whole table; what comes after reaches it as usual.
  bool Rejoin(size_t i) {
    OnlineTable& master = *clients_[size_t(master_)].table;
    const int seat = clients_[i].table->options().mySeat;
    if (!master.HandBack(seat, 1000 + int(i))) return false;
    OnlineTableOptions o = clients_[i].table->options();
    o.master = false;
    clients_[i].table = std::make_unique<OnlineTable>(o, clients_[i]);
    alive_[i] = true;
    return clients_[i].table->Restore(master.state().ToText(), master.StepElapsed(), master.SyncText());
  }
  int master() const { return master_; }
  // Client i stops answering without the room noticing (a hung master).
  void Silence(size_t i) { alive_[i] = false; }
  // Client i falls behind: it hears everything but plays nothing for a while.
  void Pause(size_t i, double seconds) { pausedUntil_[i] = now_ + seconds; }
  OnlineTable& table(size_t i) { return *clients_[i].table; }
  Client& client(size_t i) { return clients_[i]; }
  size_t size() const { return clients_.size(); }
  double now() const { return now_; }
  void Inject(int to, int seat, OnlineCommand c, bool fromMaster) { wire_.emplace_back(to, seat, std::move(c), fromMaster); }

 private:
  static constexpr const char* kSeatLostNotice = "~seatlost";
  static constexpr const char* kMasterNotice = "~master";
  std::vector<Client> clients_;
  std::vector<bool> alive_;
  std::vector<double> pausedUntil_;
  int master_ = 0;
  std::deque<std::tuple<int, int, OnlineCommand, bool>> wire_;
  double now_ = 0;
};

MatchConfig Config(int variant, int perTeam, int bestOf = 1) {
  MatchConfig c;
  c.modalidade = variant;
  c.qntPlayers = perTeam;
  c.melhorDe = bestOf;
  return c;
}

TEST(OnlineTableTest, EveryClientPlaysTheSameMatchInEveryVariantAndTableSize) {
  struct Table {
    int perTeam;
    std::vector<int> humans;
  };
  const Table tables[] = {{1, {1, 2}}, {2, {1, 2, 3, 4}}, {2, {1, 2}}, {3, {1, 2, 3, 4, 5, 6}}, {3, {1, 4}}};
  for (int variant = 1; variant <= 3; ++variant)
    for (const Table& t : tables) {
      Room room(Config(variant, t.perTeam), t.humans, 11 + variant);
      ASSERT_TRUE(room.Play()) << "variant " << variant << " seats " << t.perTeam * 2 << ": "
                               << room.table(0).error();
      for (size_t i = 0; i < room.size(); ++i) {
        EXPECT_EQ(room.table(i).divergences(), 0) << "client " << i;
        EXPECT_EQ(room.table(i).MatchDigestHex(), room.table(0).MatchDigestHex()) << "client " << i;
        EXPECT_TRUE(room.table(i).state() == room.table(0).state()) << "client " << i;
      }
      EXPECT_GT(room.table(0).state().matchWinner, 0);
    }
}

TEST(OnlineTableTest, ASeatWhoseOwnerDoesNotActIsPlayedByItsOwnClockAndTheOthersWaitForIt) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  room.table(1).holdLocal = true;  // the person at seat 2 never decides
  ASSERT_TRUE(room.Play()) << room.table(0).error();
  EXPECT_GT(room.table(1).timeouts(), 0);
  EXPECT_EQ(room.table(0).timeouts(), 0) << "only the seat's owner acts for it";
  EXPECT_EQ(room.table(0).MatchDigestHex(), room.table(1).MatchDigestHex());
  EXPECT_EQ(room.table(0).divergences() + room.table(1).divergences(), 0);
}

TEST(OnlineTableTest, ACommandThatCannotBeAppliedIsRefusedAndCountedWhileTheMatchGoesOn) {
  Room room(Config(PAULISTA_LIMPO, 1), {1, 2});
  // Before anything: a card id no hand has, a shared value from a non-master,
  // a command for the receiver's own seat.
  room.Inject(0, 2, {online::kRpcPlayCard, {std::int32_t(7)}}, false);
  room.Inject(1, 2, {online::kRpcAssignBotTrucoRandom, {std::int32_t(5)}}, false);
  room.Inject(0, 1, {online::kRpcTruco, {}}, false);
  room.Deliver();
  EXPECT_EQ(room.table(1).divergences(), 1);
  EXPECT_EQ(room.table(0).divergences(), 1) << "the call for its own seat";
  ASSERT_TRUE(room.Play()) << room.table(0).error();
  EXPECT_EQ(room.table(0).divergences(), 2) << "the unknown card, once its turn came";
  EXPECT_FALSE(room.client(0).notices.empty()) << "a divergence is shown, not only logged";
  EXPECT_EQ(room.table(0).MatchDigestHex(), room.table(1).MatchDigestHex());
}

TEST(OnlineTableTest, AForgedDigestIsNoticed) {
  Room room(Config(MINEIRO, 1), {1, 2});
  room.Inject(1, 1, {online::kRpcHandDigest, {std::int32_t(1), std::string("00000000deadbeef")}}, false);
  room.Deliver();
  ASSERT_TRUE(room.Play());
  EXPECT_EQ(room.table(1).divergences(), 1);
}

TEST(OnlineTableTest, AQuickMessageShowsOnEveryClientAndAFloodIsIgnored) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  room.table(0).Tick(1);
  room.table(1).Tick(1);
  EXPECT_TRUE(room.table(0).SendChat(2));
  EXPECT_FALSE(room.table(0).SendChat(3)) << "the sender's button waits 10 s";
  // A client that skips the wait: the receivers still show one per 10 s.
  for (int i = 0; i < 5; ++i) room.Inject(1, 1, {online::kRpcChatInline, {std::int32_t(i)}}, false);
  room.Inject(1, 1, {online::kRpcChatInline, {std::string("free text")}}, false);
  room.Deliver();
  EXPECT_EQ(room.table(0).Balloon(1), "Truco na cara!") << "the sender sees its own, once, from the room";
  EXPECT_EQ(room.table(1).Balloon(1), "Truco na cara!");
  EXPECT_EQ(room.table(1).chatsShown(), 1);
  EXPECT_EQ(room.table(1).chatsIgnored(), 6);
  room.table(1).Tick(11.5);
  EXPECT_EQ(room.table(1).Balloon(1), "") << "a balloon shows for 4 s";
  room.Inject(1, 1, {online::kRpcChatInline, {std::int32_t(6)}}, false);
  room.Deliver();
  EXPECT_EQ(room.table(1).Balloon(1), "Valeu!");
}

// The clients still at the table agree on everything and have seen the bot play.
void ExpectSameMatch(Room& room, const std::vector<size_t>& clients) {
  const OnlineTable& first = room.table(clients[0]);
  EXPECT_TRUE(first.finished());
  for (size_t i : clients) {
    EXPECT_EQ(room.table(i).divergences(), 0) << "client " << i;
    EXPECT_EQ(room.table(i).MatchDigestHex(), first.MatchDigestHex()) << "client " << i;
    EXPECT_TRUE(room.table(i).state() == first.state()) << "client " << i;
    EXPECT_EQ(room.table(i).botTurns(), first.botTurns()) << "client " << i;
  }
}

TEST(OnlineTableTest, ASeatWhosePersonIsCutIsPlayedByABotOnEveryClientWhateverItOwed) {
  // When the cut comes: a call the seat must answer, the special hand it must
  // decide, any moment of hand 2; cut seat 2 of a 2x2 table of four people.
  struct Case {
    const char* what;
    std::function<bool(const TrucoState&)> when;
  } cases[] = {
      {"hand 2", [](const TrucoState& s) { return s.handNumber == 2; }},
      {"a truco question", [](const TrucoState& s) { return s.phase == TrucoPhase::TrucoAnswer && s.CurrentSeat() == 2; }},
      {"the special hand", [](const TrucoState& s) { return s.phase == TrucoPhase::SpecialHand && s.CurrentSeat() == 2; }},
      {"two cards on the table", [](const TrucoState& s) { return s.tableCount == 2 && s.CurrentSeat() == 2; }},
  };
  for (const Case& k : cases) {
    bool cut = false, sawIt = false;
    for (std::uint64_t seed = 3; seed < 40 && !sawIt; ++seed) {
      Room room(Config(PAULISTA_SUJO, 2), {1, 2, 3, 4}, seed);
      cut = false;
      ASSERT_TRUE(room.Play(4 * 3600, [&] {
        if (!cut && k.when(room.table(1).state())) {
          room.Cut(1);
          cut = true;
        }
      })) << k.what << ": " << room.table(0).error();
      if (!cut) continue;
      sawIt = true;
      ExpectSameMatch(room, {0, 2, 3});
      EXPECT_GT(room.table(0).botTurns(), 0) << k.what;
      EXPECT_TRUE(room.table(0).IsBot(2) && room.table(0).TakenOver(2)) << k.what;
    }
    EXPECT_TRUE(sawIt) << "no seed reached " << k.what;
  }
}

TEST(OnlineTableTest, WhenTheMasterIsCutTheNextOneCarriesOnItsStreamsAndBots) {
  // A table with bots (their calls come from the master) and one without.
  for (auto humans : {std::vector<int>{1, 2, 4}, std::vector<int>{1, 2, 3, 4}}) {
    Room room(Config(PAULISTA_LIMPO, 2, 3), humans, 5);
    bool cut = false;
    ASSERT_TRUE(room.Play(4 * 3600, [&] {
      const TrucoState& s = room.table(0).state();
      if (!cut && s.handNumber == 2 && s.tableCount == 1) {
        room.Cut(0);
        cut = true;
      }
    })) << room.table(1).error();
    ASSERT_TRUE(cut);
    EXPECT_EQ(room.master(), 1);
    ExpectSameMatch(room, {1, 2});
    EXPECT_TRUE(room.table(1).TakenOver(1));
  }
  // The master goes right after it dealt: its ordering reached the others,
  // unplayed; the new master deals that one, not one of its own.
  bool seen = false;
  for (std::uint64_t seed = 1; seed < 40 && !seen; ++seed) {
    Room room(Config(PAULISTA_SUJO, 2), {1, 2, 4}, seed);
    bool cut = false;
    ASSERT_TRUE(room.Play(4 * 3600, {}, [&](size_t i) {
      if (!cut && i == 0 && room.table(0).state().handNumber == 3 && room.table(1).state().handNumber == 2) {
        room.Cut(0);
        cut = true;
      }
    })) << room.table(1).error();
    if (!cut) continue;
    seen = true;
    ExpectSameMatch(room, {1, 2});
    EXPECT_TRUE(room.table(1).TakenOver(1));
  }
  EXPECT_TRUE(seen) << "no seed left the others a hand behind";
}

TEST(OnlineTableTest, APersonWhoComesBackGetsTheSeatAndTheWholeTableBackFromTheMaster) {
  // The returner at an odd and at an even seat, the master on either side.
  struct Case {
    int perTeam;
    std::vector<int> humans;  // the first is the master
    size_t returner;
  } cases[] = {{2, {2, 1, 3, 4}, 1}, {2, {1, 2, 3, 4}, 1}, {2, {1, 3}, 1}, {1, {2, 1}, 1}};
  for (const Case& k : cases) {
    Room room(Config(MINEIRO, k.perTeam), k.humans, 9);
    double cutAt = -1;
    bool back = false;
    ASSERT_TRUE(room.Play(4 * 3600, [&] {
      const TrucoState& s = room.table(0).state();
      if (cutAt < 0 && s.handNumber == 2 && s.tableCount == 1) {
        room.Cut(k.returner);
        cutAt = room.now();
      } else if (cutAt >= 0 && !back && room.now() > cutAt + 30) {
        ASSERT_TRUE(room.Rejoin(k.returner));
        back = true;
      }
    })) << room.table(0).error();
    ASSERT_TRUE(back);
    std::vector<size_t> all;
    for (size_t i = 0; i < room.size(); ++i) all.push_back(i);
    ExpectSameMatch(room, all);
    const int seat = room.table(k.returner).options().mySeat;
    EXPECT_FALSE(room.table(0).IsBot(seat)) << "the seat is the person's again";
    EXPECT_GT(room.table(k.returner).botTurns(), 0);
  }
}

TEST(OnlineTableTest, AClientThatHearsNothingFromTheMasterFor15SecondsGivesUp) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  double silentAt = -1;
  EXPECT_FALSE(room.Play(3600, [&] {
    // On this client's turn: the next decision's number never comes.
    const TrucoState& s = room.table(1).state();
    if (silentAt < 0 && s.handNumber == 2 && s.CurrentSeat() == 2) {
      room.Silence(0);
      silentAt = room.now();
    }
  }));
  ASSERT_GE(silentAt, 0);
  EXPECT_EQ(room.table(1).error().rfind("out of step", 0), 0u) << room.table(1).error();
  EXPECT_NEAR(room.now() - silentAt, 15, 5.5) << "the wait for the master is bounded by 15 s, not the 90 s stall";
  EXPECT_FALSE(room.client(1).notices.empty()) << "the player is told";
}

TEST(OnlineTableTest, TheSyncTextRoundTripsAndRefusesWhatIsNotATable) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  room.Play(40);  // a while into the match
  const OnlineTable& master = room.table(0);
  OnlineTableOptions o = room.table(1).options();
  Room::Client sink;
  OnlineTable copy(o, sink);
  ASSERT_TRUE(copy.Restore(master.state().ToText(), 3, master.SyncText()));
  EXPECT_EQ(copy.SyncText(), master.SyncText());
  EXPECT_TRUE(copy.state() == master.state());
  // The answer is one room message of at most 16 KiB, the biggest table's too.
  Room six(Config(PAULISTA_SUJO, 3, 5), {1, 2, 3, 4, 5, 6});
  six.Play(900);
  EXPECT_LT(six.table(0).state().ToText().size() + six.table(0).SyncText().size(), 14000u);
  for (const std::string& bad : {std::string(), std::string("onlinetable/1 step x"), master.SyncText().substr(0, 40)})
    EXPECT_FALSE(copy.Restore(master.state().ToText(), 0, bad)) << bad;
  EXPECT_FALSE(copy.Restore("not a state", 0, master.SyncText()));
}

}  // namespace
}  // namespace truco

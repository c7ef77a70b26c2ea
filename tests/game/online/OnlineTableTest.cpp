#include "game/online/OnlineTable.h"

#include <gtest/gtest.h>

#include <deque>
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
  }

  void Post(int from, int seat, const OnlineCommand& c, bool toAll) {
    for (size_t j = 0; j < clients_.size(); ++j)
      if (toAll || int(j) != from) wire_.emplace_back(int(j), seat, c, from == 0);
  }
  void Deliver() {
    while (!wire_.empty()) {
      auto [to, seat, c, fromMaster] = wire_.front();
      wire_.pop_front();
      clients_[size_t(to)].table->Receive(seat, c, fromMaster);
    }
  }
  // Runs every client on one clock until all finished or one failed.
  bool Play(double limitSeconds = 4 * 3600) {
    for (; now_ < limitSeconds; now_ += 0.05) {
      bool done = true;
      for (auto& c : clients_) {
        c.table->Tick(now_);
        Deliver();
        if (!c.table->error().empty()) return false;
        done = done && c.table->finished();
      }
      if (done) return true;
    }
    return false;
  }
  OnlineTable& table(size_t i) { return *clients_[i].table; }
  Client& client(size_t i) { return clients_[i]; }
  size_t size() const { return clients_.size(); }
  double now() const { return now_; }
  void Inject(int to, int seat, OnlineCommand c, bool fromMaster) { wire_.emplace_back(to, seat, std::move(c), fromMaster); }

 private:
  std::vector<Client> clients_;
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

}  // namespace
}  // namespace truco

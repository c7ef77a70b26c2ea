#pragma once
// Clients of one online table in one process, for the tests.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/online/OnlineTable.h"

namespace truco::testing {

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
    config.humanSeats = 0;
    for (int s : humanSeats) {
      bot[size_t(s)] = false;
      config.humanSeats |= 1u << s;
    }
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
    started_.assign(clients_.size(), true);
    held_.resize(clients_.size());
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
      if (!started_[size_t(to)]) {
        held_[size_t(to)].emplace_back(to, seat, c, fromMaster);
        continue;
      }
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
        if (!alive_[i]) continue;
        if (!started_[i] || now_ < pausedUntil_[i]) {
          done = false;
          continue;
        }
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
    lost_.push_back(seat);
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
  // Client i's table is not made yet (its stake still on the way): what the
  // room relays to it waits, in order, as the client's manager holds it.
  void Late(size_t i) { started_[i] = false; }
  // Client i's table starts now, from the room as its client sees it: the
  // current master, the seats of who left already marked as bots by their
  // proxies; then it hears everything it was sent before.
  void Start(size_t i) {
    OnlineTableOptions o = clients_[i].table->options();
    o.master = int(i) == master_;
    for (int s : lost_) o.bot[size_t(s)] = true;
    clients_[i].table = std::make_unique<OnlineTable>(o, clients_[i]);
    started_[i] = true;
    wire_.insert(wire_.begin(), held_[i].begin(), held_[i].end());
    held_[i].clear();
    Deliver();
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
  std::vector<bool> started_;
  std::vector<std::deque<std::tuple<int, int, OnlineCommand, bool>>> held_;
  std::vector<int> lost_;
  int master_ = 0;
  std::deque<std::tuple<int, int, OnlineCommand, bool>> wire_;
  double now_ = 0;
};

}  // namespace truco::testing

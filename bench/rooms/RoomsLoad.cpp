// rooms-load: a load generator for the room service. It opens many WebSocket
// clients over several 127.0.0.x source addresses, speaks the room protocol
// directly and measures relay latency (sender to last receiver), loss and
// reordering. Its last line is name=value pairs. Loopback only; every loop is
// bounded by --seconds or a stage count, so a run always ends by itself.

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <mutex>
#include <queue>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "bench/rooms/LatencyHistogram.h"
#include "bench/rooms/RoomStats.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"
#include "platform/net/TlsSettings.h"
#include "platform/net/SignedToken.h"
#include "platform/net/WebSocketClient.h"

namespace json = boost::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

struct Config {
  std::string url = "ws://127.0.0.1:8080/rooms";
  std::string scenario = "s1";
  std::string secret;
  int clients = 0;
  int rooms = 0;
  double seconds = 10;
  int threads = 4;
  int sources = 8;
  int connectRate = 20000;  // new connections per second
  int intervalMs = 2000;    // s2/s4: one remote call per member per interval
  int handEvery = 8;        // s2/s4: a property update every this many calls
  // s2: each member sends its next call as soon as every receiver has its
  // last one (one call in flight per member) instead of every interval.
  bool closedLoop = false;
  double rateStart = 0;     // s3: room messages/s; s4: rooms/s
  double rateFactor = 1.5;
  double stepSeconds = 3;
  int maxSteps = 12;
  double playSeconds = 30;  // s4
  double cutFraction = 0.1; // s4
  double p99LimitMs = 50;   // s3
  std::uint64_t seed = 1;
  // Before every room name: generators on several nodes of one directory
  // need names of their own.
  std::string namePrefix;
};

// GET /rooms/stats from the server (https:// when the rooms are on wss://);
// an empty object if it does not answer.
json::object Metrics(const Config& config) {
  const bool secure = config.url.rfind("wss://", 0) == 0;
  std::string rest = config.url.substr(secure ? 6 : 5);
  const std::string url = (secure ? "https://" : "http://") + rest.substr(0, rest.find('/')) + "/rooms/stats";
  net::IoThread io;
  io.Start();
  std::promise<net::HttpClientResult> done;
  {
    net::HttpClient client(io, nullptr);
    client.Send({.url = url}, [&](const net::HttpClientResult& result) { done.set_value(result); });
    auto result = done.get_future().get();
    io.Stop();
    if (!result.transportOk || result.status != 200) return {};
    boost::system::error_code ec;
    auto body = json::parse(result.body, ec);
    return !ec && body.is_object() ? body.as_object() : json::object{};
  }
}

double Num(const json::object& o, const char* key) { return bench::StatNumber(o, key); }

// Messages that must reach every receiver; the relay latency of one is the
// time until its last receiver got it.
class PendingTable {
 public:
  void Register(std::uint64_t key, int receivers, std::int64_t sentUs) {
    if (receivers <= 0) return;
    auto& shard = shards_[key % kShards];
    std::lock_guard lock(shard.mutex);
    shard.entries[key] = {receivers, sentUs};
  }
  // Returns true when this was the last receiver.
  bool Receive(std::uint64_t key, std::int64_t nowUs, LatencyHistogram& histogram) {
    auto& shard = shards_[key % kShards];
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return false;
    if (--it->second.remaining > 0) return false;
    histogram.Add(nowUs - it->second.sentUs);
    shard.entries.erase(it);
    return true;
  }
  // Entries still waiting for a receiver: lost messages.
  std::uint64_t Drain() {
    std::uint64_t lost = 0;
    for (auto& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      for (auto& [k, e] : shard.entries) lost += static_cast<std::uint64_t>(e.remaining);
      shard.entries.clear();
    }
    return lost;
  }

 private:
  struct Entry {
    int remaining;
    std::int64_t sentUs;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Entry> entries;
  };
  static constexpr int kShards = 64;
  Shard shards_[kShards];
};

// Timed actions run by one thread, in time order.
class Scheduler {
 public:
  void At(Clock::time_point when, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    queue_.push({when, seq_++, std::move(action)});
    cv_.notify_one();
  }
  void RunUntil(Clock::time_point end) {
    std::unique_lock lock(mutex_);
    while (Clock::now() < end) {
      if (queue_.empty()) {
        cv_.wait_until(lock, end);
        continue;
      }
      auto next = queue_.top().when;
      if (next > Clock::now()) {
        cv_.wait_until(lock, std::min(next, end));
        continue;
      }
      auto action = queue_.top().action;
      queue_.pop();
      lock.unlock();
      action();
      lock.lock();
    }
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    queue_ = {};
  }

 private:
  struct Item {
    Clock::time_point when;
    std::uint64_t seq;
    std::function<void()> action;
    bool operator>(const Item& o) const { return when != o.when ? when > o.when : seq > o.seq; }
  };
  std::mutex mutex_;
  std::condition_variable cv_;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue_;
  std::uint64_t seq_ = 0;
};

struct Totals {
  std::atomic<std::uint64_t> sent{0}, received{0}, reordered{0}, errors{0}, connected{0}, closed{0}, failed{0};
  std::atomic<std::uint64_t> rejoinAttempts{0}, rejoinOk{0}, roomsFilled{0}, roomsClosed{0};
};

class Load;

// One simulated player: a socket, its place in a room, what it last saw.
struct Bot {
  int index = 0;
  std::string user;
  std::unique_ptr<net::WebSocketClient> ws;
  std::atomic<bool> ready{false};
  std::atomic<bool> inRoom{false};
  std::atomic<bool> dead{false};
  std::atomic<int> actor{0};
  int view = 0;
  std::atomic<int> seq{0};
  int roomId = -1;
  std::atomic<int> round{0};  // s2 closed loop: calls sent
  bool expectRejoin = false;
  int expectedActor = 0;
  std::unordered_map<int, int> lastSeq;  // by sender index; only on the bot's strand
};

class Load {
 public:
  explicit Load(Config config) : config_(std::move(config)), io_(config_.threads), rng_(config_.seed) {
    io_.Start();
  }
  ~Load() {
    for (auto& b : bots_) b->ws.reset();
    io_.Stop();
  }

  Config config_;
  net::IoThread io_;
  std::mt19937_64 rng_;
  Totals totals_;
  LatencyHistogram latency_;
  LatencyHistogram fill_;
  LatencyHistogram schedLate_;  // how late the scheduler thread starts a due call
  LatencyHistogram ioLag_;  // post-to-run delay of the I/O threads: the generator's own share of the latency
  PendingTable pending_;
  Scheduler scheduler_;
  std::mutex botsMutex_;
  std::deque<std::unique_ptr<Bot>> bots_;
  // Hooks a scenario sets: on joined, on an error.
  std::function<void(Bot&, const json::object&)> onJoined;

  std::string Ticket(const std::string& user) {
    auto exp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() + 3600;
    return net::SignedToken::Sign(R"({"sub":")" + user + R"(","name":")" + user + R"(","exp":)" + std::to_string(exp) + "}",
                                  config_.secret);
  }

  Bot& NewBot(const std::string& user) {
    std::lock_guard lock(botsMutex_);
    auto bot = std::make_unique<Bot>();
    bot->index = static_cast<int>(bots_.size());
    bot->user = user;
    Bot* raw = bot.get();
    net::WebSocketClientOptions options;
    options.localAddress = "127.0.0." + std::to_string(2 + raw->index % std::max(1, config_.sources));
    options.idleTimeout = 60s;
    net::WebSocketClient::Handlers h;
    h.onOpen = [this, raw] {
      totals_.connected.fetch_add(1, std::memory_order_relaxed);
      raw->ws->Send(R"({"t":"hello","v":1,"ticket":")" + Ticket(raw->user) + R"(","nick":")" + raw->user + "\"}");
    };
    h.onMessage = [this, raw](std::string_view data, bool) { OnMessage(*raw, data); };
    h.onClose = [this, raw](const std::string& reason) {
      if (raw->ready) totals_.closed.fetch_add(1, std::memory_order_relaxed);
      else totals_.failed.fetch_add(1, std::memory_order_relaxed);
      if (!raw->dead && !reason.empty() && failures_.fetch_add(1) < 5) std::cerr << "close: " << reason << "\n";
      raw->dead = true;
    };
    bot->ws = std::make_unique<net::WebSocketClient>(io_, options, std::move(h));
    bots_.push_back(std::move(bot));
    raw->ws->Connect(config_.url);
    return *raw;
  }

  void Send(Bot& bot, std::string text) {
    totals_.sent.fetch_add(1, std::memory_order_relaxed);
    bot.ws->Send(std::move(text));
  }

  // A remote call to the others, carrying who sent it, its number and when.
  void SendCall(Bot& bot, int receivers) {
    if (!bot.inRoom || bot.dead) return;
    int seq = ++bot.seq;
    std::int64_t now = NowUs();
    pending_.Register((static_cast<std::uint64_t>(bot.index) << 32) | static_cast<std::uint32_t>(seq), receivers, now);
    Send(bot, R"({"t":"rpc","view":)" + std::to_string(bot.view) + R"(,"m":"RpcPlayCard","to":"others","args":[{"s":")" +
                  std::to_string(bot.index) + " " + std::to_string(seq) + "\"}]}");
  }

  void OnMessage(Bot& bot, std::string_view data) {
    totals_.received.fetch_add(1, std::memory_order_relaxed);
    // The hot path: relayed calls are read without a full parse.
    if (data.starts_with(R"({"t":"rpc")")) {
      auto at = data.find(R"([{"s":")");
      if (at == std::string_view::npos) return;
      int sender = 0, seq = 0;
      if (std::sscanf(std::string(data.substr(at + 7, 32)).c_str(), "%d %d", &sender, &seq) != 2) return;
      int& last = bot.lastSeq[sender];
      if (seq <= last) totals_.reordered.fetch_add(1, std::memory_order_relaxed);
      else last = seq;
      const bool lastReceiver =
          pending_.Receive((static_cast<std::uint64_t>(sender) << 32) | static_cast<std::uint32_t>(seq), NowUs(), latency_);
      if (lastReceiver && closedLoopEnd_ && sender >= 0 && static_cast<std::size_t>(sender) < loopBots_.size() &&
          Clock::now() < *closedLoopEnd_)
        NextClosedLoopCall(*loopBots_[sender]);
      return;
    }
    json::error_code ec;
    auto v = json::parse(data, ec);
    if (ec || !v.is_object()) return;
    const auto& o = v.get_object();
    auto t = o.at("t").as_string();
    if (t == "welcome") {
      bot.ready = true;
    } else if (t == "joined") {
      bot.actor = static_cast<int>(o.at("actor").as_int64());
      bot.view = bot.actor * 1000 + 1;
      if (bot.expectRejoin) {
        bool same = o.at("rejoined").as_bool() && bot.actor == bot.expectedActor;
        if (same) totals_.rejoinOk.fetch_add(1, std::memory_order_relaxed);
      } else {
        Send(bot, R"({"t":"spawn","view":)" + std::to_string(bot.view) + R"(,"template":"PlayerBehaviourOnline","data":[]})");
      }
      bot.inRoom = true;
      if (onJoined) onJoined(bot, o);
    } else if (t == "error") {
      totals_.errors.fetch_add(1, std::memory_order_relaxed);
      if (errorsShown_.fetch_add(1) < 5) std::cerr << "server error: " << data << "\n";
    }
  }

  // s2 closed loop: a member's next call (and once per hand, the first
  // member's room property, as in the timed traffic).
  void NextClosedLoopCall(Bot& bot) {
    const int round = ++bot.round;
    if (bot.index % 4 == 0 && config_.handEvery > 0 && round % config_.handEvery == 0)
      Send(bot, R"({"t":"props","actor":0,"set":{"hand":{"i":)" + std::to_string(round) + "}}}");
    SendCall(bot, 3);
  }
  // Set before the closed loop starts, read-only while it runs.
  std::optional<Clock::time_point> closedLoopEnd_;
  std::vector<Bot*> loopBots_;  // by bot index

  // Opens n bots at the configured rate and waits for their welcome.
  bool ConnectMany(int n, const std::string& prefix, std::vector<Bot*>& out, double timeoutSeconds) {
    auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
      out.push_back(&NewBot(prefix + std::to_string(i)));
      auto due = start + std::chrono::microseconds(static_cast<std::int64_t>(1e6 * (i + 1) / config_.connectRate));
      if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    for (;;) {
      int ready = 0, dead = 0;
      for (auto* b : out) {
        ready += b->ready ? 1 : 0;
        dead += b->dead ? 1 : 0;
      }
      if (ready + dead >= n || Clock::now() > deadline) return ready == n;
      std::this_thread::sleep_for(20ms);
    }
  }

  bool WaitAll(const std::vector<Bot*>& bots, const std::function<bool(Bot&)>& pred, double timeoutSeconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    while (Clock::now() < deadline) {
      bool all = true;
      for (auto* b : bots)
        if (!pred(*b)) {
          all = false;
          break;
        }
      if (all) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Runs action once the bot has its welcome; polls through the scheduler,
  // giving up after a few seconds or when the socket is gone.
  void WhenReady(Bot& bot, std::function<void()> action) {
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [this, &bot, action = std::move(action), weak = std::weak_ptr<std::function<void(int)>>(attempt)](int tries) {
      if (bot.ready) return action();
      if (tries >= 1000 || bot.dead) return;
      auto self = weak.lock();
      if (self) scheduler_.At(Clock::now() + 5ms, [self, tries] { (*self)(tries + 1); });
    };
    scheduler_.At(Clock::now(), [attempt] { (*attempt)(0); });
  }

  // Posts a stamped no-op to the I/O threads every millisecond until `end`.
  // A send waits in that same queue before it is written, and a received
  // frame before it is read, so this delay is what the generator adds.
  std::thread ProbeIoLag(Clock::time_point end) {
    return std::thread([this, end] {
      for (auto next = Clock::now(); next < end; next += 1ms) {
        std::this_thread::sleep_until(next);
        boost::asio::post(io_.Context(), [this, sent = NowUs()] { ioLag_.Add(NowUs() - sent); });
      }
    });
  }

  std::atomic<int> errorsShown_{0};
  std::atomic<int> failures_{0};
};

void RaiseFileLimit(int wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur >= static_cast<rlim_t>(wanted)) return;
  limit.rlim_cur = static_cast<rlim_t>(wanted);
  if (limit.rlim_max < limit.rlim_cur) limit.rlim_max = limit.rlim_cur;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::cerr << "cannot raise the descriptor limit to " << wanted << "\n";
}

std::string Fixed(double v, int digits = 3) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(digits);
  s << v;
  return s.str();
}

// Puts bots into rooms of `size`: the first of each group creates, the rest join.
bool FormRooms(Load& load, const std::vector<Bot*>& bots, int size, const std::string& prefix, int maxPlayers) {
  std::vector<Bot*> creators, joiners;
  for (size_t i = 0; i < bots.size(); ++i) {
    Bot* b = bots[i];
    b->roomId = static_cast<int>(i / size);
    (i % size == 0 ? creators : joiners).push_back(b);
  }
  for (auto* b : creators)
    load.Send(*b, R"({"t":"create","rid":1,"name":")" + prefix + std::to_string(b->roomId) + R"(","maxPlayers":)" +
                      std::to_string(maxPlayers) + R"(,"playerTtl":5000,"emptyTtl":0,"keepObjects":true})");
  if (!load.WaitAll(creators, [](Bot& b) { return b.inRoom.load(); }, 60)) return false;
  for (auto* b : joiners) load.Send(*b, R"({"t":"join","rid":2,"name":")" + prefix + std::to_string(b->roomId) + "\"}");
  return load.WaitAll(joiners, [](Bot& b) { return b.inRoom.load(); }, 60);
}

void PrintResult(const std::map<std::string, std::string>& values) {
  bool first = true;
  for (const auto& [k, v] : values) {
    std::cout << (first ? "" : " ") << k << "=" << v;
    first = false;
  }
  std::cout << std::endl;
}

int RunS1(Load& load) {
  const auto& c = load.config_;
  int n = c.clients > 0 ? c.clients : 10000;
  auto before = Metrics(c);
  std::vector<Bot*> bots;
  bool ok = load.ConnectMany(n, "idle-", bots, 60);
  auto after = Metrics(c);
  // Hold them for a while: idle sockets must stay up (heartbeats).
  auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(c.seconds * 1000));
  while (Clock::now() < end) std::this_thread::sleep_for(100ms);
  int alive = 0;
  for (auto* b : bots) alive += (b->ready && !b->dead) ? 1 : 0;
  double rssBefore = Num(before, "rss_mb"), rssAfter = Num(after, "rss_mb");
  double perConnection = n > 0 ? (rssAfter - rssBefore) * 1024.0 * 1024.0 / n : 0;
  PrintResult({{"scenario", "s1"}, {"clients", std::to_string(alive)}, {"rooms", "0"},
               {"msgs_sent", std::to_string(load.totals_.sent.load())},
               {"msgs_received", std::to_string(load.totals_.received.load())},
               {"p50_ms", "0"}, {"p99_ms", "0"}, {"p999_ms", "0"}, {"lost", std::to_string(n - alive)},
               {"reordered", "0"}, {"errors", std::to_string(load.totals_.errors.load() + (ok ? 0 : 1))},
               {"server_rss_mb", Fixed(rssAfter, 1)}, {"server_connections", Fixed(Num(after, "connections"), 0)},
               {"bytes_per_conn", Fixed(perConnection, 0)}});
  return ok ? 0 : 1;
}

// Every member calls the others every interval; the first member of a room
// also writes a room property once per hand.
void ScheduleTraffic(Load& load, const std::vector<Bot*>& bots, int roomSize, Clock::time_point start,
                     Clock::time_point end, std::chrono::microseconds interval) {
  std::uniform_int_distribution<std::int64_t> phase(0, interval.count() - 1);
  for (auto* b : bots) {
    auto first = start + std::chrono::microseconds(phase(load.rng_));
    auto step = std::make_shared<std::function<void(Clock::time_point, int)>>();
    std::weak_ptr<std::function<void(Clock::time_point, int)>> weak = step;
    *step = [&load, b, roomSize, end, interval, weak](Clock::time_point when, int round) {
      if (when >= end) return;
      load.schedLate_.Add(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - when).count());
      load.SendCall(*b, roomSize - 1);
      if (b->index % roomSize == 0 && load.config_.handEvery > 0 && round % load.config_.handEvery == 0)
        load.Send(*b, R"({"t":"props","actor":0,"set":{"hand":{"i":)" + std::to_string(round) + "}}}");
      auto next = when + interval;
      auto self = weak.lock();
      load.scheduler_.At(next, [self, next, round] { (*self)(next, round + 1); });
    };
    load.scheduler_.At(first, [step, first] { (*step)(first, 1); });
  }
}

int RunS2(Load& load) {
  const auto& c = load.config_;
  int rooms = c.rooms > 0 ? c.rooms : (c.clients > 0 ? c.clients / 4 : 5000);
  std::vector<Bot*> bots;
  if (!load.ConnectMany(rooms * 4, "s2-", bots, 120)) std::cerr << "not every client connected\n";
  if (!FormRooms(load, bots, 4, load.config_.namePrefix + "s2-", 4)) std::cerr << "not every room filled\n";
  std::this_thread::sleep_for(500ms);  // let the spawns land before the calls
  auto before = Metrics(c);
  auto t0 = Clock::now();
  load.totals_.sent = 0;
  load.totals_.received = 0;
  auto end = t0 + std::chrono::milliseconds(static_cast<int>(c.seconds * 1000));
  auto probe = load.ProbeIoLag(end);
  if (c.closedLoop) {
    load.loopBots_.assign(bots.size(), nullptr);
    for (auto* b : bots) load.loopBots_[static_cast<std::size_t>(b->index)] = b;
    load.closedLoopEnd_ = end;
    for (auto* b : bots) load.NextClosedLoopCall(*b);
    std::this_thread::sleep_until(end);
  } else {
    ScheduleTraffic(load, bots, 4, t0, end, std::chrono::milliseconds(c.intervalMs));
    load.scheduler_.RunUntil(end);
  }
  probe.join();
  const double trafficSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const std::uint64_t callsDone = load.latency_.Count();
  std::this_thread::sleep_for(1s);  // in-flight messages
  auto after = Metrics(c);
  double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  double cpu = (Num(after, "cpu_seconds") - Num(before, "cpu_seconds")) / elapsed * 100.0;
  auto lost = load.pending_.Drain();
  PrintResult({{"scenario", "s2"}, {"clients", std::to_string(bots.size())}, {"rooms", std::to_string(rooms)},
               {"msgs_sent", std::to_string(load.totals_.sent.load())},
               {"msgs_received", std::to_string(load.totals_.received.load())},
               {"p50_ms", Fixed(load.latency_.PercentileMs(0.5))}, {"p99_ms", Fixed(load.latency_.PercentileMs(0.99))},
               {"p999_ms", Fixed(load.latency_.PercentileMs(0.999))}, {"lost", std::to_string(lost)},
               {"reordered", std::to_string(load.totals_.reordered.load())},
               {"errors", std::to_string(load.totals_.errors.load())}, {"server_rss_mb", Fixed(Num(after, "rss_mb"), 1)},
               {"server_cpu_pct", Fixed(cpu, 1)}, {"calls_measured", std::to_string(load.latency_.Count())},
               {"gen_lag_p99_ms", Fixed(load.ioLag_.PercentileMs(0.99))},
               {"gen_lag_p999_ms", Fixed(load.ioLag_.PercentileMs(0.999))},
               {"sched_late_p99_ms", Fixed(load.schedLate_.PercentileMs(0.99))},
               {"sched_late_p999_ms", Fixed(load.schedLate_.PercentileMs(0.999))},
               {"closed_loop", c.closedLoop ? "1" : "0"},
               {"calls_per_s", Fixed(static_cast<double>(callsDone) / trafficSeconds, 0)}});
  return 0;
}

int RunS3(Load& load) {
  const auto& c = load.config_;
  const int members = c.clients > 0 ? c.clients : 10;
  std::vector<Bot*> bots;
  load.ConnectMany(members, "s3-", bots, 30);
  if (!FormRooms(load, bots, members, "hot-", members)) std::cerr << "room did not fill\n";
  std::this_thread::sleep_for(300ms);
  double rate = c.rateStart > 0 ? c.rateStart : 1000;
  double best = 0;
  double bestP99 = 0, bestP50 = 0, bestP999 = 0;
  std::uint64_t totalLost = 0;
  auto wallEnd = Clock::now() + std::chrono::milliseconds(static_cast<int>(c.seconds * 1000));
  for (int step = 0; step < c.maxSteps && Clock::now() < wallEnd; ++step) {
    load.latency_.Reset();
    auto t0 = Clock::now();
    auto end = t0 + std::chrono::milliseconds(static_cast<int>(c.stepSeconds * 1000));
    auto interval = std::chrono::microseconds(static_cast<std::int64_t>(1e6 * members / rate));
    ScheduleTraffic(load, bots, members, t0, end, interval);
    load.scheduler_.RunUntil(end);
    load.scheduler_.Clear();
    std::this_thread::sleep_for(500ms);
    auto lost = load.pending_.Drain();
    totalLost += lost;
    double p50 = load.latency_.PercentileMs(0.5), p99 = load.latency_.PercentileMs(0.99),
           p999 = load.latency_.PercentileMs(0.999);
    std::cerr << "step rate=" << Fixed(rate, 0) << " p50_ms=" << Fixed(p50) << " p99_ms=" << Fixed(p99)
              << " p999_ms=" << Fixed(p999) << " lost=" << lost << "\n";
    if (p99 > c.p99LimitMs || lost > 0) break;
    best = rate;
    bestP50 = p50, bestP99 = p99, bestP999 = p999;
    rate *= c.rateFactor;
  }
  auto after = Metrics(c);
  PrintResult({{"scenario", "s3"}, {"clients", std::to_string(members)}, {"rooms", "1"},
               {"msgs_sent", std::to_string(load.totals_.sent.load())},
               {"msgs_received", std::to_string(load.totals_.received.load())}, {"p50_ms", Fixed(bestP50)},
               {"p99_ms", Fixed(bestP99)}, {"p999_ms", Fixed(bestP999)}, {"lost", std::to_string(totalLost)},
               {"reordered", std::to_string(load.totals_.reordered.load())},
               {"errors", std::to_string(load.totals_.errors.load())}, {"server_rss_mb", Fixed(Num(after, "rss_mb"), 1)},
               {"room_msgs_per_s", Fixed(best, 0)}, {"room_deliveries_per_s", Fixed(best * (members - 1), 0)}});
  return 0;
}

// Churn: rooms are made, filled, played and closed at a rising rate; a share
// of the members lose their socket mid-match and come back to the same seat.
int RunS4(Load& load) {
  auto& c = load.config_;
  double rate = c.rateStart > 0 ? c.rateStart : 100;
  struct ChurnRoom {
    int id = 0;
    Clock::time_point born;
    std::mutex mutex;
    std::vector<Bot*> members;
    bool created = false;
    int joined = 0;
    bool filled = false;
  };
  std::mutex roomsMutex;
  std::deque<std::unique_ptr<ChurnRoom>> rooms;
  std::unordered_map<Bot*, ChurnRoom*> roomOf;
  std::atomic<int> nextRoom{0};
  auto interval = std::chrono::milliseconds(c.intervalMs);
  auto play = std::chrono::milliseconds(static_cast<int>(c.playSeconds * 1000));
  std::bernoulli_distribution cut(c.cutFraction);
  std::uniform_real_distribution<double> when(0.2, 0.8);

  auto roomName = [prefix = load.config_.namePrefix](int id) { return prefix + "churn-" + std::to_string(id); };

  load.onJoined = [&](Bot& bot, const json::object&) {
    ChurnRoom* room;
    {
      std::lock_guard lock(roomsMutex);
      auto it = roomOf.find(&bot);
      if (it == roomOf.end()) return;
      room = it->second;
    }
    if (bot.expectRejoin) return;
    std::vector<Bot*> toJoin;
    bool nowFilled = false;
    {
      std::lock_guard lock(room->mutex);
      if (&bot == room->members[0] && !room->created) {
        room->created = true;
        toJoin.assign(room->members.begin() + 1, room->members.end());
      }
      if (++room->joined == 4 && !room->filled) {
        room->filled = true;
        nowFilled = true;
      }
    }
    for (auto* b : toJoin)
      load.WhenReady(*b, [&load, b, name = roomName(room->id)] { load.Send(*b, R"({"t":"join","rid":2,"name":")" + name + "\"}"); });
    if (!nowFilled) return;
    load.totals_.roomsFilled.fetch_add(1);
    auto now = Clock::now();
    load.fill_.Add(std::chrono::duration_cast<std::chrono::microseconds>(now - room->born).count());
    auto end = now + play;
    std::vector<Bot*> members;
    {
      std::lock_guard lock(room->mutex);
      members = room->members;
    }
    ScheduleTraffic(load, members, 4, now + 10ms, end, interval);
    for (int seat = 0; seat < 4; ++seat) {
      std::lock_guard lock(roomsMutex);
      if (!cut(load.rng_)) continue;
      auto at = now + std::chrono::milliseconds(static_cast<int>(play.count() * when(load.rng_)));
      load.scheduler_.At(at, [&, room, seat] {
        Bot* old;
        {
          std::lock_guard lock(room->mutex);
          old = room->members[seat];
        }
        int actor = old->actor;
        std::string user = old->user;
        old->inRoom = false;
        old->dead = true;
        old->ws->Abort();
        load.totals_.rejoinAttempts.fetch_add(1);
        Bot& fresh = load.NewBot(user);
        fresh.expectRejoin = true;
        fresh.expectedActor = actor;
        {
          std::lock_guard lock(roomsMutex);
          roomOf[&fresh] = room;
        }
        {
          std::lock_guard lock(room->mutex);
          room->members[seat] = &fresh;
        }
        Bot* freshPtr = &fresh;
        load.WhenReady(fresh, [&load, freshPtr, name = roomName(room->id)] {
          load.Send(*freshPtr, R"({"t":"join","rid":3,"name":")" + name + "\"}");
        });
      });
    }
    // The match ends when its time is up and every cut member is back (or
    // has had two seconds more to come back).
    auto finish = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> weakFinish = finish;
    *finish = [&, room, weakFinish](int tries) {
      std::vector<Bot*> ms;
      {
        std::lock_guard lock(room->mutex);
        ms = room->members;
      }
      bool everyoneBack = std::all_of(ms.begin(), ms.end(), [](Bot* b) { return b->inRoom.load(); });
      if (!everyoneBack && tries < 20) {
        if (auto self = weakFinish.lock())
          load.scheduler_.At(Clock::now() + 100ms, [self, tries] { (*self)(tries + 1); });
        return;
      }
      for (auto* b : ms) {
        b->inRoom = false;
        b->dead = true;
        if (b->ready) load.Send(*b, R"({"t":"leave"})");
        b->ws->Close();
      }
      load.totals_.roomsClosed.fetch_add(1);
    };
    load.scheduler_.At(end + 50ms, [finish] { (*finish)(0); });
  };

  auto spawnRoom = [&] {
    auto room = std::make_unique<ChurnRoom>();
    room->id = nextRoom++;
    room->born = Clock::now();
    ChurnRoom* raw = room.get();
    {
      std::lock_guard lock(roomsMutex);
      rooms.push_back(std::move(room));
    }
    for (int i = 0; i < 4; ++i) {
      Bot& b = load.NewBot("churn-" + std::to_string(raw->id) + "-" + std::to_string(i));
      std::lock_guard lock(roomsMutex);
      roomOf[&b] = raw;
      std::lock_guard roomLock(raw->mutex);
      raw->members.push_back(&b);
    }
    // The creator creates once welcomed.
    Bot* creator = raw->members[0];
    load.WhenReady(*creator, [&load, creator, name = roomName(raw->id)] {
      load.Send(*creator, R"({"t":"create","rid":1,"name":")" + name +
                              R"(","maxPlayers":4,"playerTtl":5000,"emptyTtl":0,"keepObjects":true})");
    });
  };

  double best = 0;
  std::string bestLine;
  auto wallEnd = Clock::now() + std::chrono::milliseconds(static_cast<int>(c.seconds * 1000));
  for (int step = 0; step < c.maxSteps && Clock::now() < wallEnd; ++step) {
    auto filledBefore = load.totals_.roomsFilled.load();
    auto closedBefore = load.totals_.roomsClosed.load();
    auto attemptsBefore = load.totals_.rejoinAttempts.load();
    auto okBefore = load.totals_.rejoinOk.load();
    load.fill_.Reset();
    int roomsThisStep = static_cast<int>(rate * c.stepSeconds);
    auto t0 = Clock::now();
    auto stepEnd = t0 + std::chrono::milliseconds(static_cast<int>(c.stepSeconds * 1000));
    for (int i = 0; i < roomsThisStep; ++i) {
      auto due = t0 + std::chrono::microseconds(static_cast<std::int64_t>(1e6 * i / rate));
      load.scheduler_.At(due, spawnRoom);
    }
    // Run creation, the play time and the closing of the last rooms.
    auto drainEnd = stepEnd + play + 2s;
    load.scheduler_.RunUntil(drainEnd);
    auto filled = load.totals_.roomsFilled.load() - filledBefore;
    auto closed = load.totals_.roomsClosed.load() - closedBefore;
    auto attempts = load.totals_.rejoinAttempts.load() - attemptsBefore;
    auto ok = load.totals_.rejoinOk.load() - okBefore;
    double rejoinPct = attempts ? 100.0 * static_cast<double>(ok) / static_cast<double>(attempts) : 100.0;
    double achieved = static_cast<double>(filled) / c.stepSeconds;
    std::ostringstream line;
    line << "step rate=" << Fixed(rate, 0) << " rooms=" << roomsThisStep << " filled=" << filled << " closed=" << closed
         << " fill_p99_ms=" << Fixed(load.fill_.PercentileMs(0.99)) << " rejoin=" << ok << "/" << attempts;
    std::cerr << line.str() << "\n";
    bool good = filled == static_cast<std::uint64_t>(roomsThisStep) && closed == filled && ok == attempts &&
                load.fill_.PercentileMs(0.99) < 1000;
    if (!good) break;
    best = achieved;
    bestLine = Fixed(rejoinPct, 1);
    rate *= c.rateFactor;
    // Release the sockets of finished rooms before the next step.
    std::lock_guard lock(load.botsMutex_);
    for (auto& b : load.bots_) {
      if (b->dead && b->ws) b->ws.reset();
    }
  }
  auto lost = load.pending_.Drain();
  auto after = Metrics(c);
  PrintResult({{"scenario", "s4"}, {"clients", std::to_string(load.bots_.size())},
               {"rooms", std::to_string(nextRoom.load())}, {"msgs_sent", std::to_string(load.totals_.sent.load())},
               {"msgs_received", std::to_string(load.totals_.received.load())},
               {"p50_ms", Fixed(load.latency_.PercentileMs(0.5))}, {"p99_ms", Fixed(load.latency_.PercentileMs(0.99))},
               {"p999_ms", Fixed(load.latency_.PercentileMs(0.999))}, {"lost", std::to_string(lost)},
               {"reordered", std::to_string(load.totals_.reordered.load())},
               {"errors", std::to_string(load.totals_.errors.load())}, {"server_rss_mb", Fixed(Num(after, "rss_mb"), 1)},
               {"rooms_per_s", Fixed(best, 0)}, {"rejoin_ok_pct", bestLine.empty() ? "0" : bestLine},
               {"rejoins", std::to_string(load.totals_.rejoinOk.load()) + "/" + std::to_string(load.totals_.rejoinAttempts.load())}});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  CLI::App app{"rooms-load: load generator for the room service"};
  app.add_option("--url", c.url, "ws:// or wss://HOST:PORT/rooms (loopback only)");
  std::string caFile;
  app.add_option("--ca-file", caFile, "with wss://: the CA of the server's certificate");
  app.add_option("--scenario", c.scenario, "s1 idle, s2 Truco traffic, s3 hot room, s4 churn")
      ->check(CLI::IsMember({"s1", "s2", "s3", "s4"}));
  app.add_option("--secret", c.secret, "room ticket secret of the server")->envname("TRUCO_ROOMS_SECRET");
  app.add_option("--clients", c.clients, "s1: connections; s3: members of the hot room");
  app.add_option("--rooms", c.rooms, "s2: rooms of four");
  app.add_option("--seconds", c.seconds, "s1: hold time; s2: traffic time; s3/s4: wall-clock bound");
  app.add_option("--threads", c.threads, "generator I/O threads");
  app.add_option("--sources", c.sources, "source addresses 127.0.0.2 ... 127.0.0.(1+N)");
  app.add_option("--connect-rate", c.connectRate, "new connections per second");
  app.add_option("--interval-ms", c.intervalMs, "s2/s4: time between calls of one member");
  app.add_option("--hand-every", c.handEvery, "s2/s4: calls per room property update");
  app.add_flag("--closed-loop", c.closedLoop, "s2: each member's next call as soon as its last one arrived everywhere");
  app.add_option("--rate-start", c.rateStart, "s3: room messages/s to start at; s4: rooms/s");
  app.add_option("--rate-factor", c.rateFactor, "s3/s4: rate growth per step");
  app.add_option("--step-seconds", c.stepSeconds, "s3/s4: length of one step");
  app.add_option("--max-steps", c.maxSteps, "s3/s4: most steps");
  app.add_option("--play-seconds", c.playSeconds, "s4: how long a room plays");
  app.add_option("--cut-fraction", c.cutFraction, "s4: share of members whose socket is cut");
  app.add_option("--p99-limit-ms", c.p99LimitMs, "s3: stop when p99 passes this");
  app.add_option("--seed", c.seed, "random seed");
  app.add_option("--name-prefix", c.namePrefix, "before every room name (one per generator on a cluster)");
  CLI11_PARSE(app, argc, argv);
  if (!caFile.empty()) net::TlsSettings::SetCaFile(caFile);

  if (c.url.rfind("ws://127.", 0) != 0 && c.url.rfind("wss://127.", 0) != 0) {
    std::cerr << "rooms-load only talks to loopback addresses (ws:// or wss://127.x.x.x:PORT/...)\n";
    return 2;
  }
  if (c.secret.empty()) {
    std::cerr << "--secret (or TRUCO_ROOMS_SECRET) must match the server's\n";
    return 2;
  }
  RaiseFileLimit(std::max(c.clients, c.rooms * 4) + 200000);
  Load load(c);
  if (c.scenario == "s1") return RunS1(load);
  if (c.scenario == "s2") return RunS2(load);
  if (c.scenario == "s3") return RunS3(load);
  return RunS4(load);
}

/*
 * Connects WebSocket callbacks and a ticker thread to the room manager. OnMessage, OnClose and the
 * ticker follow the same path: take mutex_, let the manager fill an Outbox, pass on its leave
 * notices, then call Flush, which hands the frames over and releases the lock. OnOpen registers
 * the connection under the id by which Flush later finds it. Start and Stop bracket the ticker and
 * the lobby sender, and the ticker also works out the message rates that StatsJson reports.
 */
#include "platform/rooms/server/RoomServer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <fstream>

#include "platform/engine/core/Debug.h"

namespace rooms {

namespace {

// The second number in statm is the resident size in pages, hence the page size: 25600 pages of
// 4096 bytes give 100. Where the file cannot be read the result is 0.
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Adds user and system time. The microsecond parts may sum to more than a second: 1.7 s and 0.6 s
// become 1 + 1300000 / 1e6 = 2.3.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

RoomServer::RoomServer(RoomServerOptions options)
    : options_(options), manager_(RoomManagerOptions{options.ticketSecret, options.limits, options.seed, options.directory}) {}

// Destroying a thread that is still joinable terminates the program, so the ticker has to be
// joined first.
RoomServer::~RoomServer() { Stop(); }

Now RoomServer::Clock() const {
  using namespace std::chrono;
  Now now;
  // Steady time, so a change of the system clock cannot disturb intervals; only unixSeconds is
  // wall time, and the two must not be compared.
  now.ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  now.unixSeconds = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  return now;
}

void RoomServer::Start() {
  // Assigning to a running std::thread would terminate the program, so a second Start does
  // nothing.
  if (ticker_.joinable()) return;
  lobby_.Start();
  // Cleared before the thread exists: after an earlier Stop, TickLoop would otherwise return at
  // once.
  stopping_ = false;
  ticker_ = std::thread([this] { TickLoop(); });
}

void RoomServer::Stop() {
  {
    // Set under tickMutex_ so that the change cannot fall between the ticker's test and its wait,
    // where the notification would be lost.
    std::lock_guard lock(tickMutex_);
    stopping_ = true;
  }
  tickWake_.notify_all();
  // Joined before mutex_ is taken, because the ticker's current round may need that mutex to
  // finish.
  if (ticker_.joinable()) ticker_.join();
  lobby_.Stop();
  // A session holds this server as its handler: one the transport dropped
  // without a close (its stop's grace ran out) would keep both alive for ever.
  std::lock_guard lock(mutex_);
  connections_.clear();
}

void RoomServer::TickLoop() {
  auto lastStats = std::chrono::steady_clock::now();
  std::uint64_t lastIn = 0, lastOut = 0;
  std::unique_lock tickLock(tickMutex_);
  while (!stopping_) {
    // No predicate is needed: a spurious wake-up only makes one tick come early.
    tickWake_.wait_for(tickLock, std::chrono::milliseconds(options_.tickMs));
    if (stopping_) break;
    // Released during the round, so Stop can set its flag without waiting for the manager.
    tickLock.unlock();
    {
      Outbox out;
      std::unique_lock lock(mutex_);
      const Now clock = Clock();
      manager_.Tick(clock, out);
      PassLeaves(clock);
      auto now = std::chrono::steady_clock::now();
      double seconds = std::chrono::duration<double>(now - lastStats).count();
      RoomManagerStats stats;
      // Read before Flush, which gives up the mutex_ that guards the manager.
      if (seconds >= 1.0) stats = manager_.Stats();
      Flush(lock, out);
      if (seconds >= 1.0) {
        std::lock_guard rl(rateMutex_);
        // The counters are running totals, so the rate is their growth over the time really
        // elapsed: 300 more messages in 1.2 s give 250.
        inPerSecond_ = static_cast<double>(stats.messagesIn - lastIn) / seconds;
        outPerSecond_ = static_cast<double>(stats.messagesOut - lastOut) / seconds;
        lastIn = stats.messagesIn;
        lastOut = stats.messagesOut;
        lastStats = now;
      }
    }
    tickLock.lock();
  }
}

void RoomServer::Flush(std::unique_lock<std::mutex>& lock, Outbox& out) {
  for (auto& d : out) {
    auto it = connections_.find(d.session);
    // Frames for a session that has gone are dropped, including those for the one OnClose has just
    // erased.
    if (it == connections_.end()) continue;
    net::WebSocketConnection& connection = *it->second;
    // A list is rendered by the lobby's sender, after this delivery's
    // earlier frames (the lobby.joined answer).
    if (d.list) lobby_.Post(it->second, std::move(d.list));
    if (d.frame) connection.Send(std::move(d.frame));
    // Comes after the frame of the same entry, so a parting message is handed over first.
    if (d.close) connection.Close();
  }
  // The caller's lock no longer owns the mutex after this, so nothing guarded may be touched once
  // Flush returns.
  lock.unlock();
}

void RoomServer::PassLeaves(const Now& now) {
  std::vector<LeaveNotice> leaves = manager_.TakeLeaves();
  if (!options_.leaves) return;
  for (const LeaveNotice& n : leaves) options_.leaves->Push(n, now.ms);
}

// Compares the account with each member's user id and returns the room's maxPlayers, not the
// number of seats taken.
std::optional<int> RoomServer::SeatsFor(const std::string& room, const std::string& account) const {
  std::lock_guard lock(mutex_);
  const Room* found = manager_.FindRoom(room);
  if (!found) return std::nullopt;
  for (const auto& [actor, member] : found->members) {
    if (member.userId == account) return found->options.maxPlayers;
  }
  return std::nullopt;
}

void RoomServer::OnOpen(const std::shared_ptr<net::WebSocketConnection>& connection) {
  std::unique_lock lock(mutex_);
  connections_[connection->Id()] = connection;
  manager_.Connect(connection->Id(), Clock());
}

void RoomServer::OnMessage(const std::shared_ptr<net::WebSocketConnection>& connection, std::string_view data,
                           bool binary) {
  // Parsing and checking the frame needs no room state, so it runs before the lock.
  Incoming incoming = manager_.Read(data, binary);
  Outbox out;
  std::unique_lock lock(mutex_);
  // Read after locking, so the milliseconds given to the manager do not run backwards from one
  // call to the next.
  const Now now = Clock();
  manager_.Receive(connection->Id(), std::move(incoming), now, out);
  PassLeaves(now);
  Flush(lock, out);
}

void RoomServer::OnClose(const std::shared_ptr<net::WebSocketConnection>& connection, std::string_view reason) {
  Outbox out;
  std::unique_lock lock(mutex_);
  const Now now = Clock();
  manager_.Disconnect(connection->Id(), now, out);
  PassLeaves(now);
  // Erased under the same lock as the Disconnect, so no other thread sees the session in one place
  // and not the other.
  connections_.erase(connection->Id());
  lobby_.Forget(connection->Id());
  if (!reason.empty()) {
    engine::Debug::Write(engine::LogSeverity::Verbose, "rooms connection closed id=" + std::to_string(connection->Id()) +
                                                           " reason=" + std::string(reason));
  }
  Flush(lock, out);
}

RoomManagerStats RoomServer::Stats() const {
  std::lock_guard lock(mutex_);
  return manager_.Stats();
}

DirectoryStats RoomServer::Directory() const {
  std::lock_guard lock(mutex_);
  DirectoryStats d = manager_.SharedDirectory().Stats();
  d.node = manager_.SharedDirectory().NodeId();
  return d;
}

// Takes the locks one after another, so the figures may stem from slightly different moments. It
// must not be called with mutex_ held, which is not recursive.
std::string RoomServer::StatsJson() const {
  RoomManagerStats s = Stats();
  boost::json::object o;
  o["connections"] = s.sessions;
  o["rooms"] = s.rooms;
  o["players"] = s.members;
  o["lobby"] = s.lobby;
  o["messages_in"] = s.messagesIn;
  o["messages_out"] = s.messagesOut;
  o["errors"] = s.errors;
  o["rate_limited"] = s.rateLimited;
  o["rooms_created"] = s.roomsCreated;
  o["rejoins"] = s.rejoins;
  o["room_bytes"] = s.bytes;
  o["redirects"] = s.redirects;
  DirectoryStats d = Directory();
  o["node"] = d.node;
  if (options_.leaves) {
    const LeaveNotifierStats l = options_.leaves->Stats();
    o["leave_notices"] = {{"delivered", l.delivered}, {"retried", l.retried}, {"refused", l.refused},
                          {"failed", l.failed},       {"dropped", l.dropped}, {"queued", l.queued}};
  }
  o["directory"] = {{"shared", d.shared},         {"available", d.available},   {"nodes", d.nodes},
                    {"remote_rooms", d.remoteRooms}, {"total_rooms", d.totalRooms}, {"updates_out", d.updatesOut},
                    {"updates_in", d.updatesIn},   {"commands", d.commands},     {"failures", d.failures},
                    {"rebuilds", d.rebuilds}};
  {
    std::lock_guard rl(rateMutex_);
    o["messages_in_per_s"] = inPerSecond_;
    o["messages_out_per_s"] = outPerSecond_;
  }
  o["rss_mb"] = ResidentMegabytes();
  o["cpu_seconds"] = CpuSeconds();
  return boost::json::serialize(o);
}

}  // namespace rooms

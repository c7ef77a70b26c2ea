#pragma once
// Carries the room service's leave notices to the game backend, off the room
// lock: a bounded queue, each notice once per (room, match, account) while it
// waits, retried with a doubling pause up to a number of attempts. A notice
// the backend refuses is not retried. RunDue delivers on a given clock (tests
// drive it virtually); Start runs it on a thread of its own.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/rooms/server/LeaveNotice.h"

namespace rooms {

enum class LeaveDelivery { Done, Retry, Refused };

struct LeaveNotifierOptions {
  std::size_t maxQueued = 10000;
  int maxAttempts = 6;
  int retryMs = 1000;  // the first pause; each next one doubles
};

struct LeaveNotifierStats {
  std::uint64_t delivered = 0;
  std::uint64_t retried = 0;
  std::uint64_t refused = 0;
  std::uint64_t failed = 0;   // out of attempts
  std::uint64_t dropped = 0;  // the queue was full
  std::uint64_t queued = 0;   // waiting now
};

class LeaveNotifier {
 public:
  // Called on the delivering thread, one notice at a time; may block.
  using Send = std::function<LeaveDelivery(const LeaveNotice&)>;

  LeaveNotifier(Send send, LeaveNotifierOptions options);
  ~LeaveNotifier();
  LeaveNotifier(const LeaveNotifier&) = delete;
  LeaveNotifier& operator=(const LeaveNotifier&) = delete;

  // False when the queue is full (the notice is dropped and counted); a
  // notice already waiting is not queued twice.
  bool Push(const LeaveNotice& notice, std::int64_t nowMs);
  // Sends every notice due at nowMs; returns how many were sent.
  std::size_t RunDue(std::int64_t nowMs);
  // Runs RunDue on the steady clock until Stop.
  void Start();
  void Stop();
  LeaveNotifierStats Stats() const;

 private:
  struct Entry {
    LeaveNotice notice;
    int attempts = 0;
  };
  static std::int64_t SteadyMs();
  void Loop();

  Send send_;
  LeaveNotifierOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<std::int64_t, Entry> due_;  // by the time each is due
  std::set<LeaveNotice> waiting_;
  LeaveNotifierStats stats_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace rooms

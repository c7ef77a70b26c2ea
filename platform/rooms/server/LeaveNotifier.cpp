/*
 * Keeps each notice in two containers until it is settled: waiting_ catches duplicates and bounds
 * the queue, due_ orders the next attempts by time. RunDue moves the due entries out, calls send_
 * with the mutex released, then either puts an entry back under a later time or erases it from
 * waiting_. The worker thread in Loop sleeps until the earliest due time and leaves all sending to
 * RunDue; mutex_ guards both containers, the counters and stopping_.
 */
#include "platform/rooms/server/LeaveNotifier.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/engine/core/Debug.h"

namespace rooms {

LeaveNotifier::LeaveNotifier(Send send, LeaveNotifierOptions options)
    : send_(std::move(send)), options_(options) {
  options_.maxAttempts = std::max(1, options_.maxAttempts);
  options_.retryMs = std::max(1, options_.retryMs);
}

LeaveNotifier::~LeaveNotifier() { Stop(); }

bool LeaveNotifier::Push(const LeaveNotice& notice, std::int64_t nowMs) {
  {
    std::lock_guard lock(mutex_);
    // A notice being sent has left due_ but not waiting_, so a repeat pushed during the send is
    // absorbed as well.
    if (waiting_.count(notice)) return true;
    if (waiting_.size() >= options_.maxQueued) {
      ++stats_.dropped;
      engine::Debug::LogWarning("rooms leave notice dropped, the queue is full room=" + notice.room +
                                " match=" + notice.match + " player=" + notice.account);
      return false;
    }
    waiting_.insert(notice);
    due_.emplace(nowMs, Entry{notice, 0});
  }
  wake_.notify_all();
  return true;
}

std::size_t LeaveNotifier::RunDue(std::int64_t nowMs) {
  std::vector<Entry> batch;
  {
    std::lock_guard lock(mutex_);
    auto end = due_.upper_bound(nowMs);
    for (auto it = due_.begin(); it != end; ++it) batch.push_back(std::move(it->second));
    due_.erase(due_.begin(), end);
  }
  for (Entry& e : batch) {
    const LeaveDelivery result = send_(e.notice);
    ++e.attempts;
    std::lock_guard lock(mutex_);
    if (result == LeaveDelivery::Retry && e.attempts < options_.maxAttempts) {
      ++stats_.retried;
      // The pause counts from nowMs, not from the end of the send. With retryMs 1000 it runs 1000,
      // 2000, 4000 ms; capping the shift at 20 keeps the 64-bit value from overflowing.
      const std::int64_t pause = std::int64_t(options_.retryMs) << std::min(e.attempts - 1, 20);
      due_.emplace(nowMs + pause, std::move(e));
      continue;
    }
    waiting_.erase(e.notice);
    if (result == LeaveDelivery::Done) {
      ++stats_.delivered;
      continue;
    }
    ++(result == LeaveDelivery::Refused ? stats_.refused : stats_.failed);
    engine::Debug::LogWarning(std::string("rooms leave notice ") +
                              (result == LeaveDelivery::Refused ? "refused by the backend" : "given up") +
                              " room=" + e.notice.room + " match=" + e.notice.match + " player=" + e.notice.account +
                              " attempts=" + std::to_string(e.attempts));
  }
  return batch.size();
}

std::int64_t LeaveNotifier::SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void LeaveNotifier::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void LeaveNotifier::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the mutex, which Loop has to take again before it can see stopping_ and return.
  if (thread_.joinable()) thread_.join();
}

void LeaveNotifier::Loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const std::int64_t wait = due_.begin()->first - SteadyMs();
    if (wait > 0) {
      wake_.wait_for(lock, std::chrono::milliseconds(wait));
      continue;
    }
    // RunDue locks mutex_ itself and send_ may block, so the lock must be released here.
    lock.unlock();
    RunDue(SteadyMs());
    lock.lock();
  }
}

LeaveNotifierStats LeaveNotifier::Stats() const {
  std::lock_guard lock(mutex_);
  LeaveNotifierStats s = stats_;
  s.queued = waiting_.size();
  return s;
}

}  // namespace rooms

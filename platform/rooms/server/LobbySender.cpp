/*
 * Passes lists from any thread to one worker that renders and sends them. Post leaves at most one
 * job per connection id in pending_; Run empties that map under the mutex, then renders and sends
 * unlocked, so posting does not wait for a render. lastSent_ remembers the frame each connection
 * got last.
 */
#include "platform/rooms/server/LobbySender.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace rooms {

LobbySender::~LobbySender() { Stop(); }

void LobbySender::Start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void LobbySender::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  pending_.clear();
  lastSent_.clear();
}

void LobbySender::Post(std::shared_ptr<net::WebSocketConnection> connection, std::shared_ptr<const LobbyQuery> query) {
  std::uint64_t id = connection->Id();
  {
    std::lock_guard lock(mutex_);
    auto& job = pending_[id];
    // Posts can arrive out of issue order, so a query with a lower stamp than the pending one is
    // discarded.
    if (job.query && job.query->stamp > query->stamp) return;
    job.connection = std::move(connection);
    job.query = std::move(query);
  }
  wake_.notify_one();
}

void LobbySender::Forget(std::uint64_t session) {
  std::lock_guard lock(mutex_);
  pending_.erase(session);
  lastSent_.erase(session);
}

void LobbySender::Run() {
  // Lists give way to room traffic when they share a core. Raising one's own
  // niceness needs no privilege; failing to is harmless.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  std::vector<Job> jobs;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
    if (stopping_) break;
    jobs.clear();
    for (auto& [id, job] : pending_) jobs.push_back(std::move(job));
    pending_.clear();
    lock.unlock();
    for (auto& job : jobs) {
      auto frame = job.query->Render();
      std::uint64_t id = job.connection->Id();
      {
        std::lock_guard guard(mutex_);
        auto& last = lastSent_[id];
        // Frames from a snapshot's cache are often the same object, which spares the byte
        // comparison.
        if (last.frame && (last.frame == frame || *last.frame == *frame)) continue;
        last.connection = job.connection;
        last.frame = frame;
      }
      job.connection->Send(frame);
    }
    // Releases the connections before the wait, which could otherwise keep closed ones alive while
    // idle.
    jobs.clear();
    lock.lock();
    // A list may be posted for a connection just after it was forgotten.
    if (lastSent_.size() > sweepAt_) {
      std::erase_if(lastSent_, [](const auto& entry) { return entry.second.connection.expired(); });
      // Doubling spreads the cost of the sweeps: with 1500 entries left, the next comes after
      // 3000.
      sweepAt_ = std::max<std::size_t>(1024, 2 * lastSent_.size());
    }
  }
}

}  // namespace rooms

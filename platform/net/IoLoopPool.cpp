/*
 * Runs a fixed set of Asio contexts, one thread each. Each thread records its pool and context in
 * thread-local variables, which Here reads to keep work on the caller's own loop; other callers
 * take turns through an atomic counter. The set of loops is settled in the constructor, so lookups
 * need no lock.
 */
#include "platform/net/IoLoopPool.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace net {

namespace {
// The loop this thread runs, of whichever pool.
thread_local const void* tlsPool = nullptr;
thread_local boost::asio::io_context* tlsLoop = nullptr;
}  // namespace

struct IoLoopPool::Impl {
  using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  struct Loop {
    // One thread per context: Asio may then skip some of its locking.
    boost::asio::io_context context{1};
    std::optional<Guard> guard;
    std::thread thread;
  };
  std::vector<std::unique_ptr<Loop>> loops;
  std::atomic<unsigned> next{0};
  bool running = false;
};

IoLoopPool::IoLoopPool(int loops) : impl_(std::make_unique<Impl>()) {
  for (int i = 0; i < (loops < 1 ? 1 : loops); ++i) impl_->loops.push_back(std::make_unique<Impl::Loop>());
}

IoLoopPool::~IoLoopPool() { Stop(); }

void IoLoopPool::Start() {
  if (impl_->running) return;
  impl_->running = true;
  for (auto& loop : impl_->loops) {
    loop->context.restart();
    // Without the guard, run() would return as soon as the context had no work, and the thread
    // would end.
    loop->guard.emplace(loop->context.get_executor());
    loop->thread = std::thread([this, context = &loop->context] {
      tlsPool = this;
      tlsLoop = context;
      context->run();
      tlsPool = nullptr;
      tlsLoop = nullptr;
    });
  }
}

void IoLoopPool::Stop() {
  if (!impl_->running) return;
  impl_->running = false;
  for (auto& loop : impl_->loops) {
    loop->guard.reset();
    loop->context.stop();
  }
  // Joined in a second pass, so that all loops are already stopping while the first join waits.
  for (auto& loop : impl_->loops) loop->thread.join();
}

int IoLoopPool::Size() const { return static_cast<int>(impl_->loops.size()); }

// An index out of range, a negative one included, makes at() throw std::out_of_range.
boost::asio::io_context& IoLoopPool::Loop(int index) { return impl_->loops.at(static_cast<size_t>(index))->context; }

boost::asio::io_context& IoLoopPool::Next() {
  const unsigned n = impl_->next.fetch_add(1, std::memory_order_relaxed);
  // With three loops, the counts 0, 1, 2, 3 pick loops 0, 1, 2, 0.
  return impl_->loops[n % impl_->loops.size()]->context;
}

boost::asio::io_context& IoLoopPool::Here() {
  if (tlsPool == this && tlsLoop) return *tlsLoop;
  return Next();
}

}  // namespace net

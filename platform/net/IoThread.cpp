/*
 * Runs one Asio context on a group of threads, so handlers can execute in parallel when there is
 * more than one. The thread list doubles as the running state: Start fills it, Stop empties it
 * after joining, and both return early by looking at it.
 */
#include "platform/net/IoThread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace net {

struct IoThread::Impl {
  explicit Impl(int n) : threadCount(n < 1 ? 1 : n), context(threadCount) {}
  // Declared before context, whose constructor takes this value.
  int threadCount;
  boost::asio::io_context context;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
  std::vector<std::thread> threads;
};

IoThread::IoThread(int threads) : impl_(std::make_unique<Impl>(threads)) {}

IoThread::~IoThread() { Stop(); }

void IoThread::Start() {
  if (!impl_->threads.empty()) return;
  // A stopped context runs nothing until restart(), so this lets Start follow a Stop.
  impl_->context.restart();
  impl_->guard.emplace(impl_->context.get_executor());
  for (int i = 0; i < impl_->threadCount; ++i) {
    impl_->threads.emplace_back([this] { impl_->context.run(); });
  }
}

void IoThread::Stop() {
  if (impl_->threads.empty()) return;
  impl_->guard.reset();
  impl_->context.stop();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
}

bool IoThread::Running() const { return !impl_->threads.empty(); }

int IoThread::Threads() const { return impl_->threadCount; }

boost::asio::io_context& IoThread::Context() { return impl_->context; }

}  // namespace net

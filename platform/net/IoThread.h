#pragma once
// Owns an Asio io_context and the background threads that run it. The context
// is kept alive by a work guard between Start and Stop, so handlers can be
// posted before any I/O exists. Start/Stop are called by one owning thread;
// Context() may be used from any thread.

#include <memory>

namespace boost::asio {
class io_context;
}

namespace net {

class IoThread {
 public:
  explicit IoThread(int threads = 1);
  ~IoThread();
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;

  void Start();
  // Stops the context (pending handlers are dropped) and joins the threads.
  // Safe to call twice; never call it from one of the context's own threads.
  void Stop();
  bool Running() const;
  int Threads() const;

  boost::asio::io_context& Context();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net

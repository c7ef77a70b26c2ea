#pragma once
// Several Asio event loops, each an io_context run by one thread of its own.
// A connection is handed to one loop and stays there, so its handlers never
// need a strand and never wake another thread; work posted from a loop's own
// thread stays on that loop. Start/Stop are called by one owning thread;
// the other members may be used from any thread.

#include <memory>

namespace boost::asio {
class io_context;
}

namespace net {

class IoLoopPool {
 public:
  explicit IoLoopPool(int loops = 1);
  ~IoLoopPool();
  IoLoopPool(const IoLoopPool&) = delete;
  IoLoopPool& operator=(const IoLoopPool&) = delete;

  void Start();
  // Stops every loop (pending handlers are dropped) and joins the threads.
  // Safe to call twice; never call it from one of the loops' own threads.
  void Stop();
  int Size() const;

  boost::asio::io_context& Loop(int index);
  // The loops in turn, for spreading new connections.
  boost::asio::io_context& Next();
  // The loop the calling thread runs, else the next in turn.
  boost::asio::io_context& Here();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net

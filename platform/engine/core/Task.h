#pragma once
// Frame tasks: C++20 coroutines resumed by the frame loop.
//
//   engine::Task Deal() {
//     co_await engine::WaitForSeconds(0.3f);
//     co_await DealOneCard();          // a nested task runs to its end
//     co_await engine::WaitUntil([&] { return ready; });
//   }
//   owner->StartTask(Deal());
//
// A started task runs at once, inside StartTask, up to its first wait. It is
// destroyed with everything it awaits, running no further code, when its owner
// is disabled, deactivated or destroyed. Nested tasks are resumed by symmetric
// transfer, and waits that are already over do not suspend, so long chains of
// synchronous steps never grow the stack.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine {

class Component;
class TaskScheduler;
struct TaskState;

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    TaskState* state = nullptr;  // the root task this frame runs under
    std::coroutine_handle<> continuation;
    bool runningInline = false;  // started by the awaiting parent, not the scheduler
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  // Awaiting a task runs it inside the caller, to its end.
  struct Awaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    bool await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  explicit operator bool() const { return bool(handle_); }

 private:
  explicit Task(Handle h) : handle_(h) {}
  Handle handle_;
};

// Bookkeeping of one started (root) task; shared by its owner and the scheduler.
struct TaskState : std::enable_shared_from_this<TaskState> {
  TaskScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  Task::Handle root;
  std::coroutine_handle<> resumePoint;  // innermost suspended frame
  std::uint64_t waitSeq = 0;            // invalidates stale queue entries
  // Queue entries that point here; while there are any the state keeps itself
  // alive, so the queues can hold plain pointers.
  std::uint32_t queued = 0;
  std::shared_ptr<TaskState> keepAlive;
  bool running = false;
  bool done = false;
  bool cancelled = false;
  std::function<bool()> condition;  // for WaitWhile/WaitUntil
  bool conditionIsWhile = false;

  void DestroyFrames();
};

// Stops or watches a started task. Empty handles are safe to use.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::weak_ptr<TaskState> state) : state_(std::move(state)) {}
  bool IsRunning() const;
  void Stop();

 private:
  std::weak_ptr<TaskState> state_;
};

// --- Waits -----------------------------------------------------------------

struct WaitBase {
  // Registers the suspended frame with its task's scheduler.
  static TaskState* Suspend(Task::Handle h);
};

// Game seconds: scaled by the time scale, frozen while it is 0. 0 waits one frame.
struct WaitForSeconds : WaitBase {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime : WaitBase {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

struct NextFrame : WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

// After this frame's drawing.
struct EndOfFrame : WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

// A predicate written inside the co_await expression may capture only what
// needs no destructor (references, pointers, numbers): GCC 12 destroys the
// lambdas of a co_await expression twice. One that owns something (a string,
// a Ref, a shared_ptr) is made first and passed by name:
//   std::function<bool()> sliding = [panel] { return panel && Moving(panel); };
//   co_await engine::WaitWhile(sliding);
template <class F>
concept InPlacePredicate =
    std::is_invocable_r_v<bool, F&> && !std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>>;

// Tested at once, then once per frame.
struct WaitUntil : WaitBase {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  template <InPlacePredicate F>
  explicit WaitUntil(F f) : predicate(f) {
    static_assert(std::is_trivially_destructible_v<F>, "this lambda owns its captures: make a std::function first");
  }
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || predicate(); }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

struct WaitWhile : WaitBase {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  template <InPlacePredicate F>
  explicit WaitWhile(F f) : predicate(f) {
    static_assert(std::is_trivially_destructible_v<F>, "this lambda owns its captures: make a std::function first");
  }
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || !predicate(); }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

// Waits for a separately started task to end (or be stopped).
inline WaitWhile WaitForTask(TaskHandle handle) {
  std::function<bool()> running = [handle] { return handle.IsRunning(); };
  return WaitWhile(std::move(running));
}

}  // namespace engine

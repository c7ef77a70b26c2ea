#pragma once
// The running engine: clock, frame loop, objects, screens, frame tasks, the
// main-thread dispatcher and the random source. One per process at a time,
// reached through Engine::Current(). Main thread only (except dispatcher()).
//
// One frame (Step): time advances, posted callbacks run, pending Starts, every
// Update, frame tasks whose waits ended, every LateUpdate, the draw hooks,
// end-of-frame tasks, deferred destruction, then screen loads.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/Clock.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/TaskScheduler.h"
#include "platform/engine/core/Time.h"

namespace engine {

class Object;
class Component;

struct EngineOptions {
  // Null means a virtual clock that only moves with Step(dt).
  std::unique_ptr<Clock> clock;
  std::uint64_t seed = 1;
  // Editor-style runs decorate some log lines; devices never do.
  bool isEditor = false;
};

enum class FramePhase { BeforeUpdate, Draw, EndOfFrame };

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame of `dt` real seconds (a virtual clock is advanced by dt).
  void Step(double dt);
  // Runs frames of `dt` until `seconds` of real time have passed.
  void StepFor(double seconds, double dt = 1.0 / 60);
  // Steps until `done` holds or `maxFrames` ran; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, long maxFrames, double dt = 1.0 / 60);
  // One frame of the windowed loop: dt read from the clock, clamped.
  void Tick();

  Clock& clock() { return *clock_; }
  TimeState& time() { return time_; }
  TaskScheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return scenes_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  Random& random() { return random_; }
  bool isEditor() const { return isEditor_; }

  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

  // Quitting is a request: the windowed loop reads it between frames.
  void Quit() { quitRequested_ = true; }
  // The window's close button: the close listeners, newest first, may take
  // it (a match asks first); when none does, the engine quits.
  void RequestClose();
  int AddCloseListener(std::function<bool()> listener);
  void RemoveCloseListener(int id);
  bool quitRequested() const { return quitRequested_; }
  // Everything is being destroyed (the engine is closing).
  bool tearingDown() const { return tearingDown_; }

  size_t ObjectCount() const { return objects_.size(); }

 private:
  friend class Object;
  friend class Component;
  friend class SceneManager;

  Object* Adopt(std::unique_ptr<Object> object);
  void Release(Object* object);  // deletes
  void RegisterBehaviour(Component* c);
  void UnregisterBehaviour(Component* c);
  void ListForUpdates(Component* c);
  void QueueStart(Component* c);
  void QueueDestroy(Object* o);
  void QueueDestroy(Component* c);
  void ProcessDestroyQueue();
  void RunHooks(FramePhase phase);
  static void Compact(std::vector<Component*>& list, size_t& holes, size_t Component::*index);
  void DestroyEverything();

  std::unique_ptr<Clock> clock_;
  bool isEditor_;
  TimeState time_;
  double lastTick_ = -1;
  double clockStart_ = 0;
  TaskScheduler scheduler_;
  Dispatcher dispatcher_;
  Random random_;
  std::unordered_map<Object*, std::unique_ptr<Object>> objects_;
  // Awake components, in wake order, that still want Update / LateUpdate;
  // holes (nulls) are compacted now and then.
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  size_t updaterHoles_ = 0;
  size_t lateUpdaterHoles_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Object>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::map<int, std::pair<FramePhase, std::function<void()>>> hooks_;
  int nextHook_ = 1;
  bool quitRequested_ = false;
  std::map<int, std::function<bool()>> closeListeners_;
  int nextCloseListener_ = 1;
  bool tearingDown_ = false;
  SceneManager scenes_;  // last: torn down first, while the rest still exists
};

}  // namespace engine

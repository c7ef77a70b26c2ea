/*
 * Runs the game one frame at a time and owns the objects through a map keyed by address. Step is
 * the heart: it moves time, drains posted work, then starts, updates and destroys components in a
 * fixed order, while StepFor, StepUntil and Tick decide how often and with what dt to call it. The
 * update lists hold raw pointers in numbered slots, so a slot is nulled during a frame and closed
 * up only at the end of Step. Destroy requests are queued and carried out late in the frame.
 */
#include "platform/engine/core/Engine.h"

#include <algorithm>

#include "platform/engine/core/Check.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Object.h"

namespace engine {
namespace {
Engine* current = nullptr;
constexpr double kMaxFrameDelta = 1.0 / 3;  // a stall must not teleport the game
}  // namespace

Engine::Engine(EngineOptions options)
    : clock_(options.clock ? std::move(options.clock) : std::make_unique<VirtualClock>()),
      isEditor_(options.isEditor),
      random_(options.seed) {
  TRUCO_CHECK(current == nullptr);
  current = this;
  time_.realtimeSinceStartup = 0;
  clockStart_ = clock_->Now();
  scenes_.waitForPreparation = clock_->IsVirtual();
}

Engine::~Engine() {
  // Objects go while current is still set, because RunDestruction calls Engine::Current().
  DestroyEverything();
  current = nullptr;
}

Engine& Engine::Current() {
  TRUCO_CHECK(current != nullptr);
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

void Engine::DestroyEverything() {
  tearingDown_ = true;
  // The loop below takes begin() afresh on each turn, because DestroyImmediate erases a whole
  // subtree from objects_.
  scenes_.UnloadAll();
  while (!objects_.empty()) Object::DestroyImmediate(objects_.begin()->first);
  updaters_.clear();
  lateUpdaters_.clear();
  updaterHoles_ = lateUpdaterHoles_ = 0;
}

Object* Engine::Adopt(std::unique_ptr<Object> object) {
  Object* raw = object.get();
  objects_.emplace(raw, std::move(object));
  return raw;
}

void Engine::Release(Object* object) { objects_.erase(object); }

void Engine::RegisterBehaviour(Component* c) {
  // Listed for Update when it starts: components that never show cost nothing.
  (void)c;
}

void Engine::ListForUpdates(Component* c) {
  c->updateIndex_ = updaters_.size();
  updaters_.push_back(c);
  c->lateUpdateIndex_ = lateUpdaters_.size();
  lateUpdaters_.push_back(c);
}

void Engine::UnregisterBehaviour(Component* c) {
  // An unlisted component has index size_t(-1), which fails the size test. The slot is nulled, not
  // erased, so the other components' indices and a running pass in Step stay valid.
  if (c->updateIndex_ < updaters_.size() && updaters_[c->updateIndex_] == c) {
    updaters_[c->updateIndex_] = nullptr;
    updaterHoles_++;
  }
  if (c->lateUpdateIndex_ < lateUpdaters_.size() && lateUpdaters_[c->lateUpdateIndex_] == c) {
    lateUpdaters_[c->lateUpdateIndex_] = nullptr;
    lateUpdaterHoles_++;
  }
  c->updateIndex_ = c->lateUpdateIndex_ = size_t(-1);
}

void Engine::Compact(std::vector<Component*>& list, size_t& holes, size_t Component::*index) {
  // Packs only when there are at least 32 holes and they fill a quarter of the list: 40 holes in
  // 200 slots stay (160 < 200), 50 are removed.
  if (holes < 32 || holes * 4 < list.size()) return;
  std::erase(list, nullptr);
  // Survivors may have moved, and UnregisterBehaviour finds components by this index.
  for (size_t i = 0; i < list.size(); ++i) list[i]->*index = i;
  holes = 0;
}

void Engine::QueueStart(Component* c) { pendingStart_.emplace_back(c); }
void Engine::QueueDestroy(Object* o) { destroyObjects_.emplace_back(o); }
void Engine::QueueDestroy(Component* c) { destroyComponents_.emplace_back(c); }

void Engine::ProcessDestroyQueue() {
  // Callbacks may queue more destruction, so each round takes the queues away and the loop repeats
  // until both are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.get();
      if (!c) continue;
      Object* owner = c->gameObject();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->StopAllTasks();
        c->OnDisable();
      }
      c->StopAllTasks();
      if (c->awakened_) c->OnDestroy();
      // Must come before the erase below, which deletes c and would leave raw pointers to it in
      // the update lists.
      UnregisterBehaviour(c);
      auto& list = owner->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects)
      if (Object* o = ref.get()) o->RunDestruction();
  }
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  int id = nextHook_++;
  hooks_.emplace(id, std::make_pair(phase, std::move(hook)));
  return id;
}

void Engine::RemoveFrameHook(int id) { hooks_.erase(id); }

void Engine::RunHooks(FramePhase phase) {
  // Copied, so a hook may add or remove hooks; one removed during the run is still called this
  // time.
  std::vector<std::function<void()>> run;
  for (auto& [id, entry] : hooks_)
    if (entry.first == phase) run.push_back(entry.second);
  for (auto& hook : run) hook();
}

void Engine::RequestClose() {
  // Copied first: a listener may remove itself while it answers.
  std::vector<std::function<bool()>> listeners;
  for (auto it = closeListeners_.rbegin(); it != closeListeners_.rend(); ++it) listeners.push_back(it->second);
  for (auto& l : listeners)
    if (l && l()) return;
  Quit();
}

int Engine::AddCloseListener(std::function<bool()> listener) {
  const int id = nextCloseListener_++;
  closeListeners_[id] = std::move(listener);
  return id;
}

void Engine::RemoveCloseListener(int id) { closeListeners_.erase(id); }

void Engine::Step(double dt) {
  if (dt < 0) dt = 0;
  clock_->Advance(dt);
  time_.unscaledDeltaTime = dt;
  // With timeScale 0.5, a dt of 0.02 adds 0.01 to time but 0.02 to unscaledTime.
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  time_.realtimeSinceStartup = clock_->Now() - clockStart_;
  time_.frameCount++;
  scheduler_.SetTimes(time_.time, time_.realtimeSinceStartup);

  dispatcher_.Drain();
  RunHooks(FramePhase::BeforeUpdate);

  // Taken out whole, so a component queued by another's Start waits for the next frame.
  auto starting = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& ref : starting) {
    Component* c = ref.get();
    // One that is inactive now is dropped here; ActivateComponent queues it again before its next
    // OnEnable. The started_ test covers a component queued twice.
    if (c && !c->started_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      ListForUpdates(c);
      c->Start();
    }
  }

  // Components woken during this pass wait for their Start next frame.
  for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
    Component* c = updaters_[i];
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    c->Update();
    // Re-read the slot first: the call may have destroyed c.
    if (updaters_[i] == c && !c->wantsUpdate_) {
      updaters_[i] = nullptr;
      updaterHoles_++;
      c->updateIndex_ = size_t(-1);
    }
  }

  scheduler_.ResumeFrame(time_.time, time_.realtimeSinceStartup);

  for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    c->LateUpdate();
    if (lateUpdaters_[i] == c && !c->wantsLateUpdate_) {
      lateUpdaters_[i] = nullptr;
      lateUpdaterHoles_++;
      c->lateUpdateIndex_ = size_t(-1);
    }
  }

  RunHooks(FramePhase::Draw);
  scheduler_.ResumeEndOfFrame();
  RunHooks(FramePhase::EndOfFrame);
  ProcessDestroyQueue();
  scenes_.ProcessLoads();
  ProcessDestroyQueue();

  Compact(updaters_, updaterHoles_, &Component::updateIndex_);
  Compact(lateUpdaters_, lateUpdaterHoles_, &Component::lateUpdateIndex_);
}

void Engine::StepFor(double seconds, double dt) {
  // The 1e-9 margin absorbs rounding: ten steps of 0.1 can sum to just under 1 and must not cause
  // an eleventh.
  double end = time_.unscaledTime + seconds;
  while (time_.unscaledTime + 1e-9 < end) Step(dt);
}

bool Engine::StepUntil(const std::function<bool()>& done, long maxFrames, double dt) {
  for (long i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step(dt);
  }
  return done();
}

void Engine::Tick() {
  double now = clock_->Now();
  double dt = lastTick_ < 0 ? 1.0 / 60 : now - lastTick_;
  // Stored before clamping, so time beyond the limit is dropped: after a 2 second stall this frame
  // gets 1/3 s and the next one measures only from now.
  lastTick_ = now;
  Step(std::clamp(dt, 0.0, kMaxFrameDelta));
}

}  // namespace engine

/*
 * Keeps the list of live tweens and moves them forward from a frame hook. Advance handles delay,
 * start, progress and easing for each tween, drops the finished ones, then runs the completion
 * callbacks. Cancel only sets `finished`, and counting skips such tweens at once, while Advance is
 * what takes them off the list.
 */
#include "platform/engine/tween/TweenEngine.h"

#include <algorithm>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Time.h"

namespace engine {
namespace {

bool Matches(const TweenState& t, const Object* target, std::string_view name) {
  return !t.finished && t.target.get() == target && (name.empty() || t.name == name);
}

}  // namespace

void TweenEngine::AwakeSingleton() {
  // The hook holds a Ref rather than a bare `this`, so a call after the engine object is destroyed
  // finds null and does nothing.
  Ref<TweenEngine> self(this);
  hook_ = Engine::Current().AddFrameHook(FramePhase::BeforeUpdate, [self] {
    if (TweenEngine* e = self.get()) e->Advance(Time::deltaTime(), Time::unscaledDeltaTime());
  });
}

void TweenEngine::OnDestroy() {
  if (hook_) Engine::Current().RemoveFrameHook(hook_);
  hook_ = 0;
  tweens_.clear();
  SingletonPersistanceAuto<TweenEngine>::OnDestroy();
}

std::shared_ptr<TweenState> TweenEngine::Add(std::shared_ptr<TweenState> tween) {
  tweens_.push_back(tween);
  return tween;
}

int TweenEngine::Count(const Object* target, std::string_view name) const {
  if (!target) return 0;
  return int(std::count_if(tweens_.begin(), tweens_.end(),
                           [&](const auto& t) { return Matches(*t, target, name); }));
}

int TweenEngine::Cancel(const Object* target, std::string_view name) {
  int n = 0;
  for (auto& t : tweens_)
    if (target && Matches(*t, target, name)) {
      t->finished = true;
      ++n;
    }
  return n;
}

int TweenEngine::ActiveCount() const {
  return int(std::count_if(tweens_.begin(), tweens_.end(),
                           [](const auto& t) { return !t->finished && t->target; }));
}

void TweenEngine::Advance(float deltaTime, float unscaledDeltaTime) {
  // Callbacks may start or cancel tweens: walk a snapshot.
  std::vector<std::shared_ptr<TweenState>> running = tweens_;
  std::vector<std::shared_ptr<TweenState>> completed;
  for (auto& t : running) {
    // A callback of an earlier tween in this same walk may have cancelled this one.
    if (t->finished) continue;
    if (!t->target) {
      t->finished = true;
      continue;
    }
    float dt = t->ignoreTimeScale ? unscaledDeltaTime : deltaTime;
    if (t->delay > 0) {
      t->delay -= dt;
      if (t->delay > 0) continue;
      // Time left over from the delay counts towards the tween: a delay of 0.1 and a frame of 0.25
      // start it with 0.15 elapsed.
      dt = -t->delay;
      t->delay = 0;
    }
    if (!t->begun) {
      t->begun = true;
      if (t->begin) t->begin();
    }
    t->elapsed += dt;
    // A duration of zero or less finishes on the first advance and avoids the division.
    float progress = t->duration <= 0 ? 1.f : std::min(1.f, t->elapsed / t->duration);
    if (t->apply) t->apply(Evaluate(t->ease, progress));
    if (progress >= 1) {
      t->finished = true;
      completed.push_back(t);
    }
  }
  // Completion callbacks run only after the list is cleaned and every tween has advanced. A tween
  // added meanwhile is not in the snapshot, so it first moves on the next frame.
  std::erase_if(tweens_, [](const auto& t) { return t->finished; });
  for (auto& t : completed)
    if (t->onComplete && t->target) t->onComplete();
}

}  // namespace engine

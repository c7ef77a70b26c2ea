/*
 * Each call locks the handle's weak reference to the shared TweenState, then writes or reads one
 * field that the tween engine uses while advancing. A handle therefore never keeps a tween alive,
 * and once the state is gone setters do nothing and queries give false or an empty name.
 */
#include "platform/engine/tween/Tween.h"

#include "platform/engine/tween/TweenState.h"

namespace engine {

Tween& Tween::SetName(std::string name) {
  if (auto s = state_.lock()) s->name = std::move(name);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (auto s = state_.lock()) s->ignoreTimeScale = ignore;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto s = state_.lock()) s->delay = seconds;
  return *this;
}

Tween& Tween::SetOnComplete(std::function<void()> onComplete) {
  if (auto s = state_.lock()) s->onComplete = std::move(onComplete);
  return *this;
}

bool Tween::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished && s->target;
}

void Tween::Cancel() {
  if (auto s = state_.lock()) s->finished = true;
}

std::string Tween::name() const {
  auto s = state_.lock();
  return s ? s->name : std::string();
}

}  // namespace engine

#pragma once
// Starters for the common frame tasks. Each task belongs to `me` and stops,
// without running its remaining callbacks, when `me` is disabled or destroyed.

#include <functional>

#include "platform/engine/core/Task.h"

namespace engine {

class Component;
class Object;

using Action = std::function<void()>;
using Condition = std::function<bool()>;

// Runs `action` after `time` seconds (game time unless useRealtime). Time 0
// runs it before returning. Nothing happens when `me` is inactive.
TaskHandle ExecuteIn(Component* me, float time, Action action, bool useRealtime = false);

// Runs `action` at the end of the current frame.
TaskHandle ExecuteNextFrame(Component* me, Action action);

struct UntilOptions {
  Condition check;       // missing: never holds
  Action onComplete;     // when the check held
  float maxTimer = 0;    // seconds of game time; 0 waits without limit
  Action onMaxTime;      // when the limit passed first
  Action onFinish;       // after either of the two
};
// Tests the condition now and then once per frame.
TaskHandle ExecuteUntil(Component* me, UntilOptions options);

struct EachOptions {
  float step = 0;  // seconds between updates; 0 = every frame
  float delay = 0; // real seconds before the first update, whatever useRealtime says
  Action onUpdate;
  Action onEnter;
  Action onExit;
  Condition exitCondition;
  Action onExitCondition;
  Action onExitMaxTime;
  float maxTime = 0;  // 0 = no limit
  bool useRealtime = false;
};
TaskHandle ExecuteEach(Component* me, EachOptions options);

// After `time` seconds of game time, shows (on) or hides `target`.
TaskHandle SetActiveIn(Component* me, float time, bool on, Object* target);

// Shows or hides the direct children of `parent` one after another,
// `deltaTime` game seconds apart (also after the last).
TaskHandle SetActiveChildsIn(Component* me, Object* parent, float deltaTime, bool on);

}  // namespace engine

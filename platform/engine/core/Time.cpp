/*
 * Reads the current Engine's TimeState on each call and narrows its doubles to float for callers.
 */
#include "platform/engine/core/Time.h"

#include "platform/engine/core/Engine.h"

namespace engine {
namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace

float Time::deltaTime() { return float(T().deltaTime); }
float Time::unscaledDeltaTime() { return float(T().unscaledDeltaTime); }
float Time::time() { return float(T().time); }
// Subtracted as doubles before narrowing, which keeps precision when the game time is large.
float Time::timeSinceLevelLoad() { return float(T().time - T().levelLoadTime); }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::realtimeSinceStartup() { return float(T().realtimeSinceStartup); }
float Time::timeScale() { return float(T().timeScale); }
// Negative scales become 0, so game time can stop but not run backwards.
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
long Time::frameCount() { return T().frameCount; }

}  // namespace engine

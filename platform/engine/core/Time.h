#pragma once
// The frame's time values, read by game code as Time::deltaTime() and so on.
// They come from the running Engine, whose clock may be real or virtual.

namespace engine {

struct TimeState {
  double deltaTime = 0;          // scaled by timeScale
  double unscaledDeltaTime = 0;  // real seconds of this frame
  double time = 0;               // game seconds since start, scaled
  double unscaledTime = 0;       // frame-stepped, ignores timeScale
  double realtimeSinceStartup = 0;
  double levelLoadTime = 0;      // `time` when the active screen was loaded
  double timeScale = 1;
  long frameCount = 0;
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float timeSinceLevelLoad();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static long frameCount();
};

}  // namespace engine

#pragma once
// The client program: a window by default, or a headless run on the virtual
// clock, or one screenshot of a screen drawn with the software renderer.

#include <string>

namespace truco {

struct ClientOptions {
  std::string screen;          // empty: the first screen of the build list
  std::string screenshotPath;  // set: draw one frame headless and save it
  int width = 1920, height = 1080;
  bool headless = false;
  long frames = 0;  // headless or window: stop after this many frames (0: window until closed)
  // Frames stepped before a screenshot, so screens settle (Start, layout, first tweens).
  int settleFrames = 3;
};

class ClientApp {
 public:
  explicit ClientApp(ClientOptions options) : options_(std::move(options)) {}
  // Returns the process exit code.
  int Run();

 private:
  int RunScreenshot();
  int RunHeadless();
  int RunWindow();

  ClientOptions options_;
};

}  // namespace truco

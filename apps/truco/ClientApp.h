#pragma once
// The client program: a window by default, or a headless run on the virtual
// clock, or one screenshot of a screen drawn with the software renderer.
// Every mode writes the engine's log to `logPath`, plays sound through the
// device (the window) or the silent output (the others) at the stored
// volume, and connects the game services when a server was named.

#include <cstdint>
#include <optional>
#include <string>

namespace truco {

struct ClientOptions {
  std::string screen;          // empty: the first screen of the build list
  std::string screenshotPath;  // set: draw one frame headless and save it
  int width = 1920, height = 1080;
  bool headless = false;
  long frames = 0;  // headless or window: stop after this many frames (0: window until closed)
  // Game seconds run on the virtual clock before a screenshot, so the
  // screen settles (Start, layout, fades; the match deals its cards).
  double settleSeconds = 0.05;
  std::string logPath;  // empty: the log goes to stderr only
  bool debug = false;   // the match's debug overlay (refused in release builds)
  // The window's random source; unset, drawn from the system at every start
  // (headless runs and screenshots keep the engine's fixed seed).
  std::optional<std::uint64_t> seed;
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

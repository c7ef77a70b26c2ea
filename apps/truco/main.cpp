// truco: the game client.
//   truco                                  a window
//   truco --headless [--frames N]          no window, virtual clock
//   truco --screenshot F.png [--screen NAME] [--size WxH]

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "apps/truco/ClientApp.h"

int main(int argc, char** argv) {
  CLI::App app{"Truco"};
  truco::ClientOptions options;
  std::string size;
  app.add_option("--screenshot", options.screenshotPath, "draw one frame headless and save it as PNG");
  app.add_option("--screen", options.screen, "screen to open (default: the first)");
  app.add_option("--size", size, "output size WxH (screenshot, window)");
  app.add_flag("--headless", options.headless, "run without a window on the virtual clock");
  app.add_option("--frames", options.frames, "stop after this many frames");
  CLI11_PARSE(app, argc, argv);
  if (!size.empty()) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
      std::cerr << "--size wants WxH, e.g. 1280x720\n";
      return 2;
    }
    options.width = w;
    options.height = h;
  }
  return truco::ClientApp(options).Run();
}

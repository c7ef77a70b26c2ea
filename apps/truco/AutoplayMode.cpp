/*
 * Plays one automatic match without a window and turns the outcome into an exit code. The options
 * are checked first, then the engine, services and screens are built in that order, with sign-in
 * before play if asked for. Invalid options give 2; a failed sign-in, match or screenshot gives 1.
 */
#include "apps/truco/AutoplayMode.h"

#include <iostream>

#include "apps/truco/ClientScreens.h"
#include "apps/truco/ClientServices.h"
#include "apps/truco/ClientStartup.h"
#include "game/screens/GameScreens.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {

int AutoplayMode::Run(const AutoplayModeOptions& options) {
  if (std::string why = AutoplayRun::Validate(options.match); !why.empty()) {
    std::cerr << why << "\n";
    return 2;
  }
  ClientStartup startup({.logPath = options.logPath, .headless = true});
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engine::Engine engine(std::move(engineOptions));
  ClientServices services(engine);
  auto screens = ClientScreens::RegisterAll(engine.scenes());
  screens->matchOptions.debugTools = options.debug;
  screens->login.askInWindow = false;  // headless: no one to show the provider's question
  if (options.login.mode != LoginMode::None && !LoginCommand::SignIn(engine, options.login)) return 1;
  AutoplayResult result = AutoplayRun::Play(engine, *screens, options.match);
  // Saved before the result is looked at, so an unfinished match keeps its stored values too.
  engine::KeyValueStore::Default().Save();
  if (!result.finished) {
    std::cerr << "autoplay: " << result.error << "\n";
    return 1;
  }
  int code = 0;
  if (!options.screenshotPath.empty()) {
    std::string error;
    bool saved = false;
    // The device is created only after play, so the picture shows the screen the match ended on.
    if (auto device = engine::SdlRenderDevice::CreateOffscreen(options.width, options.height, &error)) {
      engine::UiRenderer renderer(*device);  // gives its textures back to the device, so it goes first
      renderer.Render();
      saved = engine::Screenshot::Capture(*device, options.screenshotPath, &error);
    }
    if (!saved) {
      std::cerr << "screenshot: " << error << "\n";
      code = 1;
    }
  }
  // A failed screenshot changes the exit code but the match result is still printed.
  std::cout << result.Line() << std::endl;
  return code;
}

}  // namespace truco

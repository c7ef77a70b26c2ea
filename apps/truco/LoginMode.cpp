/*
 * Signs in on a headless engine and prints the outcome as one line. Run sets up the engine and
 * screens around SignIn, which also works alone on an engine whose services and screens are ready.
 */
#include "apps/truco/LoginMode.h"

#include <iostream>

#include "apps/truco/ClientScreens.h"
#include "apps/truco/ClientServices.h"
#include "apps/truco/ClientStartup.h"
#include "game/screens/GameScreens.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/social/AccountPrompt.h"

namespace truco {

bool LoginCommand::SignIn(engine::Engine& engine, const LoginModeOptions& options) {
  // Installed before the run starts, so the named user is in place when the account is asked for.
  if (!options.idpUser.empty()) social::AccountPrompt::Install(social::AccountPrompt::Fixed(options.idpUser));
  LoginRunOptions run;
  run.mode = options.mode;
  LoginRunResult result = LoginRun::SignIn(engine, run);
  // Saved before the result is looked at, so a failed sign-in keeps its changes to the store too.
  engine::KeyValueStore::Default().Save();
  if (!result.signedIn) {
    std::cout << "sign_in_failed error=" << result.error << std::endl;
    return false;
  }
  std::cout << result.Line() << std::endl;
  return true;
}

int LoginCommand::Run(const LoginModeOptions& options) {
  ClientStartup startup({.logPath = options.logPath, .headless = true});
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engine::Engine engine(std::move(engineOptions));
  ClientServices services(engine);
  auto screens = ClientScreens::RegisterAll(engine.scenes());
  screens->login.askInWindow = false;  // headless: no one to show the provider's question
  return SignIn(engine, options) ? 0 : 1;
}

}  // namespace truco

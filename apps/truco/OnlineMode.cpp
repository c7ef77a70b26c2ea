#include "apps/truco/OnlineMode.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "apps/truco/ClientScreens.h"
#include "apps/truco/ClientServices.h"
#include "apps/truco/ClientStartup.h"
#include "game/online/BackendStakeLedger.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineManager.h"
#include "game/screens/GameScreens.h"
#include "game/screens/match/online/OnlineMatchDriver.h"
#include "game/screens/match/online/OnlineMatchScreen.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/net/IoThread.h"

namespace truco {

std::string OnlineMode::Validate(const OnlineModeOptions& o) {
  if (!o.config.Valid()) return o.config.Problem();
  if (o.quick == !o.room.empty()) return "--online wants --room NAME or --quick";
  if (o.room.size() > 64) return "--room wants a name of at most 64 characters";
  for (char c : o.room)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
      return "--room wants letters, digits, '-' and '_'";
  if (!(o.timeScale >= 1 && o.timeScale <= 100)) return "--time-scale wants 1 to 100";
  if (!ServiceAddress::IsSet()) return "--online needs --server";
  if (o.dropHand && o.quitHand) return "--drop-at and --quit-at do not go together";
  return {};
}

bool OnlineMode::ParseAt(const std::string& text, int& hand, int* trick) {
  int h = 0, t = 1, used = 0;
  const bool withTrick = trick && std::sscanf(text.c_str(), "hand=%d,trick=%d%n", &h, &t, &used) == 2;
  if (!withTrick && std::sscanf(text.c_str(), "hand=%d%n", &h, &used) != 1) return false;
  if (used != int(text.size()) || h < 1 || h > 1000 || t < 1 || t > 3) return false;
  hand = h;
  if (trick) *trick = t;
  return true;
}

int OnlineMode::Run(const OnlineModeOptions& options) {
  if (std::string why = Validate(options); !why.empty()) {
    std::cerr << why << "\n";
    return 2;
  }
  ClientStartup startup({.logPath = options.logPath, .headless = true});
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engine::Engine engine(std::move(engineOptions));
  ClientServices services(engine);
  // The match is played on the real match screen, as in the window.
  auto screens = ClientScreens::RegisterAll(engine.scenes());
  net::IoThread io;
  io.Start();
  int code = 1;
  {
    OnlineManager manager(engine.dispatcher(), io);
    BackendStakeLedger ledger;
    OnlineGameOptions go;
    go.roomName = options.room;
    go.quick = options.quick;
    go.config = options.config;
    go.roomsUrl = ServiceAddress::RoomsUrl();
    // The same guest account the sign-in screen makes for this device.
    go.deviceId = engine::Device::UniqueIdentifier() + "_Game_Guest";
    go.nickname = Prefs::GetNickname();
    go.avatar = Prefs::GetAvatar();
    go.level = Prefs::GetLevel();
    go.seed = options.seed;
    go.dropHand = options.dropHand;
    go.dropTrick = options.dropTrick;
    go.continueAfterDrop = options.continueAfterDrop;
    go.quitHand = options.quitHand;
    // The screen's automatic player presses the controls for this seat.
    go.autoplay = false;
    OnlineGameController controller(manager, ledger, go);
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto realSeconds = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    double game = 0;
    controller.Start(0, 0);
    // A whole match of five games takes well under two hours of its own clock.
    const double limit = 2 * 3600 / options.timeScale + 120;
    bool opened = false;
    double lastReal = 0;
    auto frame = [&] {
      engine.dispatcher().WaitForPost(std::chrono::milliseconds(2));
      const double real = realSeconds();
      // A long frame (the match screen loading on a busy machine) is not
      // time the table lived through: a third of a second at most, as the window's clock.
      const double step = std::min((real - lastReal) * options.timeScale, 1.0 / 3);
      lastReal = real;
      engine.Step(std::max(step, 1e-6));
      game += step;
      controller.Update(game, real);
      // Opened while the stakes are taken, so the screen is ready for the deal.
      using Step = OnlineGameController::Step;
      if (!opened && (controller.step() == Step::Staking || controller.step() == Step::Playing))
        opened = OnlineMatchScreen::Open(controller, true);
      return real;
    };
    while (!controller.over())
      if (frame() > limit) controller.Cancel();
    // The screen shows the last cards a moment after the table played them.
    std::string screenFault;
    if (opened && controller.table() && controller.table()->finished()) {
      const double until = realSeconds() + 30 / options.timeScale + 5;
      auto* driver = OnlineMatchScreen::Current();
      while (driver && !driver->broken() && !driver->CaughtUp() && frame() < until) driver = OnlineMatchScreen::Current();
      screenFault = driver ? driver->Mismatch() : "the match screen is gone";
      if (!screenFault.empty()) std::cerr << "online: the match screen did not follow the table: " << screenFault << "\n";
    }
    for (const std::string& notice : manager.notices()) std::cerr << "notice: " << notice << "\n";
    if (const OnlineTable* t = controller.table(); t && t->firstTakeoverSeconds() >= 0)
      std::cerr << "measure: cut_to_bot_seconds=" << t->firstTakeoverSeconds() / options.timeScale << "\n";
    if (controller.resyncSeconds() >= 0) std::cerr << "measure: rejoin_to_table_seconds=" << controller.resyncSeconds() << "\n";
    if (!controller.error().empty()) std::cerr << "online: " << controller.error() << "\n";
    if (manager.client().InRoom()) manager.client().LeaveRoom();
    manager.client().Disconnect();
    engine::KeyValueStore::Default().Save();
    std::cout << controller.Line() << std::endl;
    code = controller.Succeeded() && screenFault.empty() ? 0 : 1;
  }
  io.Stop();
  return code;
}

}  // namespace truco

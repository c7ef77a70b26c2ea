#include "game/screens/match/online/OnlineMatchScreen.h"

#include "game/match/MatchContext.h"
#include "game/match/TrucoController.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineManager.h"
#include "game/online/OnlineTable.h"
#include "game/screens/match/online/OnlineMatchDriver.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace truco {

namespace {

OnlineGameController* pending = nullptr;
bool pendingAutoPlayer = false;
engine::Ref<OnlineMatchDriver> current;

}  // namespace

bool OnlineMatchScreen::Open(OnlineGameController& game, bool autoPlayer) {
  using Step = OnlineGameController::Step;
  // Opened while the stakes are taken, the screen is ready when the table is.
  if (!game.table() && game.step() != Step::Waiting && game.step() != Step::Staking) {
    Logg::LogError("OnlineMatchScreen", "no table to play");
    return false;
  }
  pending = &game;
  pendingAutoPlayer = autoPlayer;
  // In the background, a step a frame: the table keeps its time while the screen is drawn.
  return engine::Engine::Current().scenes().LoadSceneAsync("GameScene") != nullptr;
}

OnlineGameController* OnlineMatchScreen::Pending() { return pending; }

MatchSceneOptions OnlineMatchScreen::Options(MatchSceneOptions base) {
  if (!pending) return base;
  const MatchConfig config = pending->table() ? pending->table()->options().config : pending->RoomConfig();
  MatchSettings s;
  s.qntPlayers = config.qntPlayers;
  s.melhorDe = config.melhorDe;
  s.modalidade = config.modalidade;
  s.campanha = 0;
  s.localProfile.nickname = Prefs::GetNickname();
  s.localProfile.idAvatar = Prefs::GetAvatar();
  s.localProfile.level = Prefs::GetLevel();
  base.settings = s;
  base.autoPlayer = pendingAutoPlayer;
  // Forced orderings and a forced result are the offline debug tools'.
  base.forcedOrderings.clear();
  base.debugTools = false;
  return base;
}

OnlineMatchDriver* OnlineMatchScreen::Attach(MatchScene& scene) {
  OnlineGameController* game = pending;
  pending = nullptr;
  if (!game || !scene.trucoController) return nullptr;
  // The backend pays online, never the device.
  scene.context->rewards = {};
  auto* driver = engine::Object::Create("OnlineMatch", scene.trucoController->gameObject()->parent())
                     ->AddComponent<OnlineMatchDriver>();
  driver->autoPlayer = scene.autoPlayer != nullptr;
  driver->Follow(*game, scene);
  current = driver;
  return driver;
}

OnlineMatchDriver* OnlineMatchScreen::Current() { return current.get(); }

}  // namespace truco

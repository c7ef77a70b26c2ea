#include "game/screens/economy/MenuEconomy.h"

#include "game/screens/QMTools.h"
#include "game/screens/cup/WorldCupController.h"
#include "game/screens/economy/EconomyPanels.h"
#include "game/screens/economy/InappController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Random.h"

namespace truco {

void MenuEconomy::Attach() {
  engine::Object* canvas = engine::FindByPath("MenuCanvas");
  if (!canvas || InappController::instance) return;
  EconomyPanels::Build(canvas);
  // The bot matches of the cup flip the engine's seeded coin.
  WorldCupController* cup =
      WorldCupController::Build(canvas, [] { return engine::Engine::Current().random().Range(0, 2); });
  cup->loadScreen = [](const std::string& name) { QMTools::LoadScene(name); };

  // The panels stay over the menu's boards and its bottom bar.
  for (const char* panel : {"Shop", "Packs", "FreeCoins", "Daily", "Cup", "PrizePopup"}) {
    if (engine::Object* o = canvas->Find(panel)) o->SetAsLastSibling();
  }
}

}  // namespace truco

#include "game/screens/economy/MenuEconomy.h"

#include "game/audio/SoundController.h"
#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/cup/WorldCupController.h"
#include "game/screens/economy/EconomyPanels.h"
#include "game/screens/economy/InappController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace truco {

void MenuEconomy::Attach() {
  engine::Object* canvas = engine::FindByPath("MenuCanvas");
  if (!canvas || InappController::instance) return;
  EconomyPanels::Build(canvas);
  // The bot matches of the cup flip the engine's seeded coin.
  WorldCupController* cup =
      WorldCupController::Build(canvas, [] { return engine::Engine::Current().random().Range(0, 2); });
  cup->loadScreen = [](const std::string& name) { QMTools::LoadScene(name); };

  // The free-coin refill's own button, on the bottom bar's right.
  engine::Button* free = UiBuilder::MakeButton(canvas, kFreeCoinsButton, "Moedas grátis", UiColors::Green(),
                                               {300, 96}, [] {
                                                 SoundController::Play(clickNormal);
                                                 EconomyPanels::OpenFreeCoins();
                                               });
  UiBuilder::Place(free->gameObject(), {1, 0}, {-190, 72}, {300, 96});
  if (engine::Object* t = free->gameObject()->Find("Text")) t->GetComponent<engine::Text>()->fontSize = 34;

  // The panels stay over the menu's boards and its bottom bar.
  for (const char* panel : {"Shop", "Packs", "FreeCoins", "Daily", "Cup", "ConfirmVideo", "PrizePopup"}) {
    if (engine::Object* o = canvas->Find(panel)) o->SetAsLastSibling();
  }
}

}  // namespace truco

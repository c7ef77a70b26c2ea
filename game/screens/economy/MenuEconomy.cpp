#include "game/screens/economy/MenuEconomy.h"

#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/cup/WorldCupController.h"
#include "game/screens/economy/EconomyPanels.h"
#include "game/screens/economy/InappController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/ui/Button.h"

namespace truco {

void MenuEconomy::Attach() {
  engine::Object* canvas = engine::FindByPath("MenuCanvas");
  if (!canvas || InappController::instance) return;
  EconomyPanels::Build(canvas);
  // The bot matches of the cup flip the engine's seeded coin.
  WorldCupController* cup =
      WorldCupController::Build(canvas, [] { return engine::Engine::Current().random().Range(0, 2); });
  cup->loadScreen = [](const std::string& name) { QMTools::LoadScene(name); };

  engine::Object* bar = engine::Object::Create("EconomyBar", canvas);
  UiBuilder::Place(bar, {0.5f, 0}, {0, 70}, {1400, 110});
  struct Entry {
    const char* name;
    const char* label;
    void (*open)();
  };
  const Entry entries[] = {{"Shop", "Loja", [] { EconomyPanels::OpenShop(); }},
                           {"Packs", "Pacotes", [] { EconomyPanels::OpenPacks(); }},
                           {"FreeCoins", "Moedas grátis", [] { EconomyPanels::OpenFreeCoins(); }},
                           {"Cup", "Copa", [] { if (WorldCupController::instance) WorldCupController::instance->Open(); }}};
  float x = -525;
  for (const Entry& e : entries) {
    auto open = e.open;
    UiBuilder::MakeButton(bar, e.name, e.label, UiColors::Blue(), {330, 100}, [open] { open(); })
        ->gameObject()->rectTransform().anchoredPosition = {x, 0};
    x += 350;
  }
  // The panels stay over the bar.
  for (const char* panel : {"Shop", "Packs", "FreeCoins", "Daily", "Cup", "PrizePopup"}) {
    if (engine::Object* o = canvas->Find(panel)) o->SetAsLastSibling();
  }
}

}  // namespace truco

/*
 * Assembles the lost-connection screen in code and ties its texts and button to a BadConnection
 * component. Register gives the scene manager a builder under the scene's name, so loading that
 * scene runs Build.
 */
#include "game/screens/online/BadConnectionScreen.h"

#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/online/BadConnection.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

BadConnection* BadConnectionScreen::Build() {
  QMTools::Instance();
  Object* canvas = UiBuilder::ScreenLayer("BadConnectionCanvas", 0);
  // The canvas stays off until the texts and the button are in place and is switched on as the
  // last step, so a half-built screen isn't shown.
  canvas->SetActive(false);
  auto* screen = canvas->AddComponent<BadConnection>();
  Object* panel = UiBuilder::Panel(canvas, "Panel", {1200, 640})->gameObject();
  UiBuilder::Label(panel, "Title", "Conexão perdida", 68, {1080, 110}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 210};
  // Only a starting text, like the hint below: the component's Refresh replaces both with what the
  // session reports.
  screen->descriptionText = UiBuilder::Label(panel, "Description", BadConnection::Words(ConnectionLoss::Connection), 40,
                                             {1080, 150});
  screen->descriptionText->gameObject()->rectTransform().anchoredPosition = {0, 60};
  screen->hintText = UiBuilder::Label(panel, "Hint", BadConnection::Hint(false), 32, {1080, 110}, UiColors::Cream());
  screen->hintText->gameObject()->rectTransform().anchoredPosition = {0, -70};
  // The button sits under the canvas that carries the component, so the raw pointer in the
  // callback belongs to the same object tree.
  engine::Button* back = UiBuilder::MakeButton(panel, "BackToMenu", "Voltar ao menu", UiColors::Green(), {440, 104},
                                               [screen] { screen->OnButtonBackToMenu(); });
  back->gameObject()->rectTransform().anchoredPosition = {0, -215};
  canvas->SetActive(true);
  return screen;
}

void BadConnectionScreen::Register(engine::SceneManager& scenes) {
  scenes.RegisterScene("BadConnection", [](engine::Scene&) { Build(); });
}

}  // namespace truco

/*
 * Assembles the match screen in a fixed order and returns it as a bundle of pointers. The canvas,
 * background and interface come first, then the logic objects under a parent that is switched off
 * while their references are filled in. Switching the parent on starts them, and the view is
 * attached last, to a scene that is otherwise complete. The scene shares ownership of the
 * interface and the context, while the controls and keyboard hold plain pointers to the interface,
 * so it has to outlive them.
 */
#include "game/screens/match/MatchScene.h"

#include "game/match/DesafiosController.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/AutoPlayer.h"
#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchKeyboard.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/TrucoDebug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Canvas.h"

namespace truco {

MatchScene MatchScene::Build(const MatchSceneOptions& options) {
  MatchScene s;
  s.mainCanvas = engine::Object::Create("Canvas");
  s.mainCanvas->rectTransform().Stretch();
  s.mainCanvas->AddComponent<engine::Canvas>();
  // Created before the interface, so it comes earlier among the canvas's children and is drawn
  // beneath them.
  s.background = engine::Object::Create("Background", s.mainCanvas);
  s.background->rectTransform().Stretch();
  s.ownedInterface = InterfaceController::Build(s.mainCanvas);
  s.interfaceController = s.ownedInterface.get();

  // The controller's references are set before any of them wakes up.
  engine::Object* logic = engine::Object::Create("GameLogic");
  // Must come before the components are added: on an active parent they would wake with null
  // references.
  logic->SetActive(false);
  s.trucoController = engine::Object::Create("TrucoController", logic)->AddComponent<TrucoController>();
  s.buttonsController = engine::Object::Create("ButtonsController", logic)->AddComponent<ButtonsController>();

  TrucoController& tc = *s.trucoController;
  // Settings given in the options win; without them the menu's are used.
  s.context = std::make_shared<MatchContext>(options.settings ? *options.settings : DesafiosController::MenuSettings());
  s.context->debugTools = TrucoDebug::Allowed(options.debugTools);
  // The controller shares this context with the scene, so the observer and seed set on it below
  // reach the controller too.
  tc.context = s.context;
  s.context->observer = options.observer;
  tc.fastMode = options.fastMode;
  tc.forcedOrderings = options.forcedOrderings;
  s.context->rulesSeed = options.rulesSeed;
  s.interfaceController->trucoController = &tc;
  s.buttonsController->trucoController = &tc;
  s.buttonsController->interfaceController = s.interfaceController;
  // Without this option `autoPlayer` stays null in the returned scene.
  if (options.autoPlayer) {
    s.autoPlayer = engine::Object::Create("AutoPlayer", logic)->AddComponent<AutoPlayer>();
    s.autoPlayer->trucoController = &tc;
    s.autoPlayer->interfaceController = s.interfaceController;
    s.autoPlayer->buttonsController = s.buttonsController;
  }
  auto* keyboard = engine::Object::Create("MatchKeyboard", logic)->AddComponent<MatchKeyboard>();
  keyboard->trucoController = &tc;
  keyboard->buttonsController = s.buttonsController;
  keyboard->interfaceController = s.interfaceController;
  logic->SetActive(true);
  // The view builds the table and shows the match; the controller shows through it.
  s.view = MatchView::Attach(s);
  return s;
}

}  // namespace truco

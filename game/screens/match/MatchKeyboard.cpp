/*
 * Turns keys and window requests into the calls the on-screen controls make. Update polls the card
 * keys and T, while OnBack and OnClose arrive through listeners that live from OnEnable to
 * OnDisable. The three controller pointers are set from outside, and a missing one makes the
 * handlers that need it do nothing.
 */
#include "game/screens/match/MatchKeyboard.h"

#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/CardSettings.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"

namespace truco {

// Both listeners capture `this`, so OnDisable has to remove them before the component goes away.
// An id of 0 means not registered, as when there is no event system yet.
void MatchKeyboard::OnEnable() {
  if (engine::EventSystem* events = engine::EventSystem::instance())
    backListener_ = events->AddBackListener([this] { return OnBack(); });
  closeListener_ = engine::Engine::Current().AddCloseListener([this] { return OnClose(); });
}

void MatchKeyboard::OnDisable() {
  // The event system or the engine may already be gone at shutdown, so both are checked before
  // use.
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
  if (closeListener_ && engine::Engine::HasCurrent()) engine::Engine::Current().RemoveCloseListener(closeListener_);
  backListener_ = closeListener_ = 0;
}

bool MatchKeyboard::MatchOn() const { return trucoController && !trucoController->matchOver(); }

void MatchKeyboard::Update() {
  if (!trucoController || !buttonsController || !interfaceController) return;
  // A chat line or a name being typed keeps its digits and letters.
  if (engine::EventSystem::HasInstance() && engine::EventSystem::instance()->selected()) return;
  // While the leave question is open, no key may play a card or call truco behind it.
  if (interfaceController->panelExitGame && interfaceController->panelExitGame->activeSelf()) return;
  static constexpr engine::Key kCardKeys[] = {engine::Key::Digit1, engine::Key::Digit2, engine::Key::Digit3};
  for (int i = 0; i < 3; ++i)
    if (engine::Input::GetKeyDown(kCardKeys[i])) PlayHandCard(i);
  if (engine::Input::GetKeyDown(engine::Key::T) && trucoController->LocalPlayerCanTruco())
    buttonsController->OnButtonTrucar();
}

// Counts only live children that carry CardSettings, so other objects in the hand do not shift the
// keys. With two cards held, index 2 finds nothing and returns false.
bool MatchKeyboard::PlayHandCard(int index) {
  if (!interfaceController->canvasPlayerHand) return false;
  int seen = 0;
  for (engine::Object* o : interfaceController->canvasPlayerHand->children()) {
    auto* card = o->IsDestroyed() ? nullptr : o->GetComponent<CardSettings>();
    if (!card) continue;
    if (seen++ == index) {
      // Returns straight after the click, so a change it makes to the hand's children cannot upset
      // the loop.
      card->OnButtonClick();
      return true;
    }
  }
  return false;
}

// Handles one panel per press, the signals before the leave question. With neither open, it asks
// the question if the match is on; otherwise false leaves the key to others.
bool MatchKeyboard::OnBack() {
  if (!interfaceController || !buttonsController) return false;
  engine::Object* signals = interfaceController->panelSinais;
  if (signals && signals->activeSelf()) {
    signals->SetActive(false);
    return true;
  }
  engine::Object* leave = interfaceController->panelExitGame;
  if (leave && leave->activeSelf()) {
    buttonsController->OnButtonSair(0);
    return true;
  }
  if (!MatchOn() || !leave) return false;
  buttonsController->OnButtonOpenConfigs();
  return true;
}

// True holds the window open, false lets it close. With the match over or no question to show,
// closing goes straight ahead.
bool MatchKeyboard::OnClose() {
  engine::Object* leave = interfaceController ? interfaceController->panelExitGame : nullptr;
  if (!MatchOn() || !leave || !buttonsController) return false;
  // Asked already: the second close is meant.
  if (leave->activeSelf() && buttonsController->quitOnLeave) return false;
  // Set even when the question is already open from the back key: the first close then turns it
  // into one that ends the game, and the next close passes the check above.
  buttonsController->quitOnLeave = true;
  buttonsController->OnButtonOpenConfigs();
  return true;
}

}  // namespace truco

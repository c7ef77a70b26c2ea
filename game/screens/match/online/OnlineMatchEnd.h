#pragma once
// The match screen's end panel for an online match: the local player's
// picture, won or lost and the games, as offline; in place of the rematch
// and the local rewards, what the backend did with the pot (the wait for it
// while the result is reported, the pot paid or the stakes given back, the
// coins before and after) and the lobby button, which goes back to
// "OnlineLobby" for another table (the lobby holds the way to the menu).
// Paths: "panelEndGame/txtPot", "panelEndGame/txtCoins", "panelEndGame/btnLobby".
// Main thread only.

#include "platform/engine/core/Component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace truco {

class InterfaceController;
class MatchView;
class OnlineGameController;
class TrucoController;

class OnlineMatchEnd : public engine::Component {
 public:
  void Wire(const OnlineGameController& road, TrucoController& controller, InterfaceController& ui, MatchView* view);
  void LateUpdate() override;
  void OnButtonLobby();

  engine::Text* potText = nullptr;
  engine::Text* coinsText = nullptr;
  engine::Button* lobbyButton = nullptr;

 private:
  void Build();

  const OnlineGameController* road_ = nullptr;
  TrucoController* controller_ = nullptr;
  InterfaceController* ui_ = nullptr;
};

}  // namespace truco

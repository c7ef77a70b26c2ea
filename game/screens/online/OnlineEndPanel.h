#pragma once
// The end of an online match in the lobby: won or lost, the pot the backend
// paid (or the stakes it gave back), the coins before and after, and the
// way on: back to the lobby for another table, or to the menu.
// Paths: "<panel>/Box/Title", "<panel>/Box/Pot", "<panel>/Box/Lobby", "<panel>/Box/Menu".

#include <functional>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace truco {

class OnlineGameController;

class OnlineEndPanel : public engine::Component {
 public:
  engine::Text* title = nullptr;
  engine::Text* potText = nullptr;
  engine::Text* coinsText = nullptr;
  std::function<void()> onLobby, onMenu;

  static OnlineEndPanel* Build(engine::Object* parent);
  void Show(const OnlineGameController& road);
  void OnButtonLobby();
  void OnButtonMenu();
};

}  // namespace truco

#pragma once
// The "BadConnection" screen's behaviour: it says in words that the online
// match broke off and why (the connection fell, the table closed, the
// table went on without this client, the server could not be reached, the
// seat was not given back), whether the menu's continue button can still
// take the seat back, and leads back to the menu. It reads the open
// OnlineSession each frame, so a minute that runs out while the screen
// shows is said at once; with no session it gives the plain loss.
// Paths: "BadConnectionCanvas/Panel/Title", ".../Description", ".../Hint",
// ".../BackToMenu".

#include <string>

#include "game/online/ConnectionLoss.h"
#include "platform/engine/core/Component.h"

namespace engine {
class Text;
}

namespace truco {

class BadConnection : public engine::Component {
 public:
  engine::Text* descriptionText = nullptr;
  engine::Text* hintText = nullptr;

  // The player's words for a loss (Portuguese, drawn in the player's language).
  static std::string Words(ConnectionLoss loss);
  // What the menu can still do about it.
  static std::string Hint(bool canContinue);

  void OnButtonBackToMenu();
  void Start() override;
  void Update() override;

 private:
  void Refresh();
};

}  // namespace truco

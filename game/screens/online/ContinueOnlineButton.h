#pragma once
// The main menu's continue button: shown only while a lost online seat can
// still be taken back (the minute counted from the loss), with the seconds
// left; pressed, it goes back into the match through the lobby's
// connecting panel (OnlineSession::ContinueMatch). When the minute ran out
// in between, a dialog says so. Path: "MenuCanvas/PanelOffline/ContinueOnline".

#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

namespace truco {

class ContinueOnlineButton : public engine::Component {
 public:
  engine::Object* button = nullptr;
  engine::Text* label = nullptr;

  // Adds the (hidden) button to the menu screen built now; null without one.
  static ContinueOnlineButton* Attach();
  // The label for `seconds` left: "Voltar à partida (42 s)".
  static std::string Label(double seconds);

  void OnButtonContinueOnline();
  void Start() override;
  void Update() override;

 private:
  void Refresh();
};

}  // namespace truco

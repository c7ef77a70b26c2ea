#pragma once
// The menu's contact form: the player's name, address and message are posted
// to the support route with a short report of the game (version, device,
// match settings, the team's partners). The status panel says what happened;
// a refused or failed post says why and keeps the form as it was. Main
// thread only.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"

namespace engine {
class InputField;
class Object;
class Text;
}  // namespace engine

namespace truco {

class PanelContato : public engine::Component {
 public:
  static constexpr const char* kLayer = "PanelContato";
  static constexpr int kSortingOrder = 320;
  static constexpr double kAnswerSeconds = 20;

  engine::InputField* inputName = nullptr;
  engine::InputField* inputEmail = nullptr;
  engine::InputField* inputText = nullptr;
  engine::Object* panelText = nullptr;
  engine::Text* txtHead = nullptr;
  engine::Text* txtMessage = nullptr;
  engine::Object* objButton = nullptr;
  std::string auxValues;

  // Makes the form (once) and shows it.
  static PanelContato* Open();
  static PanelContato* Current();
  // The message with the report appended, as it is posted.
  static std::string BuildMessage(const std::string& text);

  void OnButtonSend();
  void OnButtonClose();
  void OnButtonCloseStatus();
  bool sending() const { return sending_; }

 private:
  engine::Task Send();
  bool sending_ = false;
};

}  // namespace truco

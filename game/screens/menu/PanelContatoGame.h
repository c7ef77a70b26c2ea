#pragma once
// The match screen's contact form: the player's message is posted to the
// support route with the player's name (the account, when signed in, goes
// with the session), and a notification box tells how it went; a failure
// says why in the player's language and keeps the form usable. Main thread
// only.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Task.h"

namespace engine {
class InputField;
}  // namespace engine

namespace truco {

class PanelBoxNotification;

class PanelContatoGame : public engine::Component {
 public:
  static constexpr const char* kLayer = "PanelContatoGame";
  static constexpr int kSortingOrder = 320;
  static constexpr double kAnswerSeconds = 20;

  engine::InputField* inputText = nullptr;
  engine::Ref<PanelBoxNotification> panelBoxNotification;

  // Makes the form (once per screen) and shows it.
  static PanelContatoGame* Open();
  static PanelContatoGame* Current();

  void OnButtonSend();
  void OnButtonClose();
  void OnDestroy() override;
  bool sending() const { return sending_; }

 private:
  engine::Task Send();
  bool sending_ = false;
};

}  // namespace truco

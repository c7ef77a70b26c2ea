#pragma once
// The first screen of the login layer: the guest, Facebook and Google
// buttons (each pulses when pressed and is ignored while it pulses), the
// offline button when no service answers, and the back key's question.
// A Facebook or Google tap locks both for 2 seconds. Main thread only.

#include "platform/engine/core/Component.h"

namespace engine {
class Button;
class Object;
}  // namespace engine

namespace truco {

class LoginManager;

class LoginFirstScreen : public engine::Component {
 public:
  static constexpr const char* kQuitQuestion = "Deseja realmente sair?";
  static constexpr double kLockSeconds = 2;

  engine::Button* guest = nullptr;
  engine::Button* facebook = nullptr;
  engine::Button* google = nullptr;
  engine::Button* offline = nullptr;
  LoginManager* manager = nullptr;
  // A Facebook or Google button was pressed and has not timed out.
  bool loggingIn = false;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void Show();
  void Hide();
  bool IsShown() const;

  void OnButtonGuest();
  void OnButtonFacebook();
  void OnButtonGoogle();
  void OnButtonOffline();

 private:
  bool Pulsing(engine::Button* button) const;
  int backListener_ = 0;
};

}  // namespace truco

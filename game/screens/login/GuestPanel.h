#pragma once
// The guest's two panels: the welcome of a new guest account, and the one
// that links the guest account to Facebook or Google (the settings call the
// links too). A link keeps the account (coins, partners, experience) and
// gives it the social name and photo. A social account that already has a
// game of its own is not taken from it: the player is offered to switch to
// it. Survives screen loads. Main thread only.

#include <string>

#include "game/state/LoginMode.h"
#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Object;
}  // namespace engine

namespace truco {

class GuestPanel : public engine::SingletonPersistance<GuestPanel> {
 public:
  static constexpr const char* Tag = "GuestPanel";
  static constexpr const char* kSwitchQuestion =
      "Essa conta já tem um jogo próprio. Deseja entrar nela? O jogo de convidado fica neste aparelho.";

  engine::Object* linkPanel = nullptr;  // backdrops
  engine::Object* welcome = nullptr;
  engine::Button* facebookLink = nullptr;
  engine::Button* googleLink = nullptr;
  engine::Button* close = nullptr;
  engine::Button* continueWelcome = nullptr;

  static GuestPanel* Instance();
  static GuestPanel* Spawn();

  void ShowGuestPanel();
  void ShowWelcome();
  void LinkFacebook();
  void LinkGoogle();
  void OnSucceedLink(const std::string& newNickname, const std::string& newUrl);
  // switchTo: the social account has a game of its own the player may enter.
  void OnFailedLink(const std::string& errorMessage, LoginMode switchTo = LoginMode::None);

  // The last link has ended (either way).
  static inline bool linkFinished = true;

 protected:
  void AwakeSingleton() override;

 private:
  engine::Task LinkFacebookTask();
  engine::Task FailedLinkTask(std::string errorMessage, LoginMode switchTo);
};

}  // namespace truco

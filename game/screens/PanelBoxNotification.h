#pragma once
// A notification box made on demand (connection trouble, updates): a head
// line, a description that may end in animated dots while something loads,
// a spinner, and the buttons the situation needs (close, update, leave the
// game, continue, restart). The back key closes it when it has a close
// button, and goes no further while it shows.

#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Button;
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

struct NotificationButtons {
  bool close = true;
  bool atualizar = false;
  bool sairGame = false;
  bool continuar = false;
  bool reiniciar = false;
};

class PanelBoxNotification : public engine::Component {
 public:
  // The game's web page, opened by the update button.
  static constexpr const char* kGamePageUrl = "https://truco.example.com/";

  engine::Image* imgLoading = nullptr;
  engine::Text* txtHead = nullptr;
  engine::Text* txtDesc = nullptr;
  engine::Button* btnClose = nullptr;
  engine::Button* btnAtualizar = nullptr;
  engine::Button* btnSairGame = nullptr;
  engine::Button* btnContinuar = nullptr;
  engine::Button* btnReiniciar = nullptr;
  bool hasDots = false;
  std::string loadingText;
  float timer = 0;
  std::string dotText = "...";

  // A new layer "PanelBoxNotification" over the current screen.
  static PanelBoxNotification* Spawn(const std::string& head, const std::string& desc, bool loading,
                                     NotificationButtons buttons = {});

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void StopLoading();

  void OnButtonClose();
  void OnButtonAtualizar();
  void OnButtonSairGame();
  void OnButtonContinuar();
  void OnButtonReiniciar();

 private:
  void Wire();
  int backListener_ = 0;
};

}  // namespace truco

#pragma once
// The progress overlay of the online road: what is happening now
// ("Conectando...", "Entrando Lobby...", "Criando Sala...", ...) and a
// cancel button that works at every step, whatever that step's way out is.
// Paths: "<panel>/Box/Text", "<panel>/Box/Cancel".

#include <functional>
#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Text;
}

namespace truco {

class ConnectingPanel : public engine::Component {
 public:
  engine::Text* connectingText = nullptr;

  // Builds the overlay (hidden) on `parent`.
  static ConnectingPanel* Build(engine::Object* parent);

  void Show(const std::string& text, std::function<void()> onCancel);
  void Hide();
  bool IsShown() const;
  void OnButtonCancelConnecting();
  void Update() override;

 private:
  std::function<void()> onCancel_;
  double turned_ = 0;
};

}  // namespace truco

#pragma once
// The popup that announces every coin gain and every item bought: a title,
// a yellow description (the coins, or x and the quantity), a picture and a continue
// button. Shown over every panel; the continue button hides it. Main thread only.

#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace truco {

class PrizePopup : public engine::Component {
 public:
  static constexpr float delayPopup = 0.4f;
  static inline PrizePopup* instance = nullptr;

  // The popup, hidden, under `canvas` (object "PrizePopup").
  static PrizePopup* Build(engine::Object* canvas);

  void ShowGainCoins(int coin);
  void ShowBoughtItemById(const std::string& idItem);
  void ShowBoughtItem(const std::string& titleText, int quantity);
  void Show(const std::string& titleText, const std::string& descriptionText);
  void Hide();
  bool Showing() const;

  void OnDestroy() override;

  engine::Object* popup = nullptr;
  engine::Text* title = nullptr;
  engine::Text* description = nullptr;
  engine::Object* coinGraphic = nullptr;
};

}  // namespace truco

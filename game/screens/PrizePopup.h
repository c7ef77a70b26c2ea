#pragma once
// The reward popup over every screen (it survives screen loads): "PARÁBENS
// GANHOU", the amount and "Moedas", with the winning sound. It only shows
// what was gained; the balance is changed by whoever paid. Main thread only.

#include "platform/engine/core/Singleton.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace truco {

class PrizePopup : public engine::SingletonPersistance<PrizePopup> {
 public:
  static constexpr int kSortingOrder = 460;

  engine::Object* popup = nullptr;  // the backdrop
  engine::Text* txtTitle = nullptr;
  engine::Text* txtAmount = nullptr;
  engine::Text* txtDescription = nullptr;

  static PrizePopup* Instance();
  static void ShowGainCoins(int amount);
  static bool IsShowing();
  void OnButtonClose();

 private:
  static PrizePopup* Spawn();
};

}  // namespace truco

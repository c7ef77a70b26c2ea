#pragma once
// The shop panel: the four packs for coins, each opening the buy dialog
// (name and price from the catalog, the pack's info text, buy and close),
// and the rewarded-video button. Buying goes to the backend; its answer is
// shown (the bought-item popup, or "Error: " and the server's words). A
// price of 0 (catalog missing, or an item never sold) shows the dialog with
// its buy button off. The last purchase's outcome is kept for tests and the
// headless flows. Main thread only.
// Paths: "Shop/Panel/Buy_<item>", "Shop/Panel/Video", "Shop/BuyItem/Panel/Buy",
// "../Info", "../Close", "Shop/NoFunds/Panel/Video".

#include <functional>
#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
class Button;
}  // namespace engine

namespace truco {

class InappController : public engine::Component {
 public:
  static inline InappController* instance = nullptr;
  static const char* const kProducts[4];
  // The info text of a shop item; empty for any other id.
  static std::string InfoText(const std::string& idItem);

  static InappController* Build(engine::Object* canvas);
  // Opens the rewarded-video confirmation (AdsManager), set by the application.
  std::function<void()> onVideoButton;

  void Show();
  void Hide();
  void OnButtonOpenBuyItem(const std::string& idItem);
  void OnButtonInfo();
  void OnButtonBuy();
  void OnButtonCloseBuy();
  // The not-enough-coins panel, for a table's stake.
  void ShowNoFunds(int bidAmount);
  void OnButtonVideo();

  // Outcome of the last purchase: "", "ok" or the error text.
  std::string lastResult;
  bool purchasing = false;

  void OnDestroy() override;

  engine::Object* panel = nullptr;
  engine::Object* buyDialog = nullptr;
  engine::Text* txtName = nullptr;
  engine::Text* txtPrice = nullptr;
  engine::Object* panelInfo = nullptr;
  engine::Text* txtInfoDesc = nullptr;
  engine::Button* btnBuy = nullptr;
  engine::Object* noFunds = nullptr;
  engine::Text* noFundsText = nullptr;
  engine::Object* videoButton = nullptr;
  std::string idItem;
  int price = 0;
};

}  // namespace truco

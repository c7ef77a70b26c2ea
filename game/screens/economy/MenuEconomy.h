#pragma once
// What the economy and the cup add to the menu screen: their panels, built
// hidden on the menu's canvas, and the row of buttons that opens them
// ("MenuCanvas/EconomyBar/Shop", "../Packs", "../FreeCoins", "../Cup").
// Main thread only.

namespace truco {

class MenuEconomy {
 public:
  // After the menu is built; does nothing without its canvas.
  static void Attach();
};

}  // namespace truco

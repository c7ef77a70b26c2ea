#pragma once
// What the economy and the cup add to the menu screen: their panels, built
// hidden on the menu's canvas; the menu's bottom bar opens them (its shop,
// cup and packs buttons are offered once these panels exist), and a button
// of its own opens the free-coin refill ("MenuCanvas/FreeCoinsButton").
// Main thread only.

namespace truco {

class MenuEconomy {
 public:
  static constexpr const char* kFreeCoinsButton = "FreeCoinsButton";
  // After the menu is built; does nothing without its canvas.
  static void Attach();
};

}  // namespace truco

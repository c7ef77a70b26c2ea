#pragma once
// What the economy and the cup add to the menu screen: their panels, built
// hidden on the menu's canvas; the menu's bottom bar opens them (its shop,
// cup and packs buttons are offered once these panels exist).
// Main thread only.

namespace truco {

class MenuEconomy {
 public:
  // After the menu is built; does nothing without its canvas.
  static void Attach();
};

}  // namespace truco

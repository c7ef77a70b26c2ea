#pragma once
// The first form of the menu screen: the title, the player's name, coins and
// experience ("MenuCanvas/Coins/Value"), and the offline setup panel
// (OfflineGameController) with its partner chooser. Element paths, for
// screens and tests: "MenuCanvas/PanelOffline/Players/Option1" (.. Option3),
// "../Rounds/OptionN", "../Modalidade/OptionN", "../Team/Slot1" (.. Slot3),
// "../StartGame", "../StartOnline", and the chooser
// "MenuCanvas/PanelPerfil/Panel/Scroll/Viewport/Content/perfil_<id>".

namespace engine {
class Object;
}

namespace truco {

class OfflineGameController;

class GameMenuScreen {
 public:
  static OfflineGameController* Build();
  // Store values the menu's profile block sets on a fresh device.
  static void CheckStoreDefaults();
  // One partner's card in the chooser: portrait, name, the chosen one lit.
  static engine::Object* ChooserCard(engine::Object* parent, int partnerId, bool chosen);
};

}  // namespace truco

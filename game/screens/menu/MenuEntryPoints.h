#pragma once
// Where other parts of the game plug into the main menu without the menu
// knowing them: the content of the shop, cup and packs panels, what runs each
// time one of them comes on show, and where the online button leads. A panel
// nobody fills keeps its bottom button hidden, so the player never reaches an
// empty screen. Set before the menu screen is built; main thread only.

#include <functional>
#include <map>

namespace engine {
class Object;
}

namespace truco {

class MenuEntryPoints {
 public:
  // Panel ids of the menu (MenuMainController::UpdatePanels).
  static constexpr int kShop = 1;
  static constexpr int kCup = 3;
  static constexpr int kPacks = 4;

  // Builds a panel's content into `panel` (a full-screen object of the menu's canvas).
  using Filler = std::function<void(engine::Object* panel)>;

  static void SetFiller(int panelId, Filler filler) { Fillers()[panelId] = std::move(filler); }
  static const Filler* FillerFor(int panelId) {
    auto it = Fillers().find(panelId);
    return it == Fillers().end() || !it->second ? nullptr : &it->second;
  }
  // Runs each time the panel starts sliding in (the packs panel opens with a pack on show).
  static void SetOnShow(int panelId, std::function<void()> onShow) { OnShows()[panelId] = std::move(onShow); }
  static void RunOnShow(int panelId) {
    auto it = OnShows().find(panelId);
    if (it != OnShows().end() && it->second) it->second();
  }
  // The home panel's online button; unset, it loads the screen "OnlineLobby".
  static inline std::function<void()> openOnline;
  // Drops every entry (tests).
  static void Clear() {
    Fillers().clear();
    OnShows().clear();
    openOnline = nullptr;
  }

 private:
  static std::map<int, Filler>& Fillers() {
    static std::map<int, Filler> fillers;
    return fillers;
  }
  static std::map<int, std::function<void()>>& OnShows() {
    static std::map<int, std::function<void()>> onShows;
    return onShows;
  }
};

}  // namespace truco

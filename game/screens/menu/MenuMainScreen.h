#pragma once
// Dresses the menu screen that GameMenuScreen builds into the main menu: the
// panels (home, profile, settings, and the shop, cup and packs when someone
// fills them through MenuEntryPoints), the bottom bar, the ranking and
// settings buttons of the top bar, the leaderboard, the weekly winners and
// the hooks the sign-in calls. Paths: "MenuCanvas/BottomMain/Buttons/Button0"
// (.. Button4), "MenuCanvas/PanelStats", "MenuCanvas/PanelSettings",
// "MenuCanvas/TopRanking", "MenuCanvas/TopSettings",
// "LeaderboardCanvas/background/Panel".

namespace truco {

class MenuMainController;

class MenuMainScreen {
 public:
  // The bottom buttons' panels, left to right.
  static constexpr int kButtonPanels[5] = {1, 3, 0, 2, 4};
  static MenuMainController* Build();
};

}  // namespace truco

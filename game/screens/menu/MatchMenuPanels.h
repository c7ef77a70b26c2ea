#pragma once
// The menus' panels a match screen offers: the rate-us panel on leaving from
// the end panel, the contact button and its form, and the popup that
// announces the coins a win paid. Put on a match screen once it is built and
// dressed. Main thread only.

namespace truco {

class MatchScene;
class RateUsPanel;

class MatchMenuPanels {
 public:
  static void Attach(MatchScene& scene);
  // The coins popup of the screen on show, when it has one.
  static void ShowGainCoins(int amount);
};

}  // namespace truco

#pragma once
// The way from the online screens to the match: once an
// OnlineGameController reaches Step::Staking (or any later step while its
// table exists), call OnlineMatchScreen::Open(game). It loads the match
// screen ("GameScene"), which waits for the table and then plays it: the real TrucoController, view, controls and
// end panel, the other seats and the deal from the table, the local seat
// from the person's taps (or the automatic player). Nothing else is needed.
//
// The caller keeps `game` alive for the whole match screen and keeps
// calling game.Update(now, realNow) every frame (it ticks the table, then
// reports the result and waits for the pot); the screen only reads it.
// When the match ends, game.step() moves on to Reporting and Done (or
// Failed, with game.error() in words). Main thread only.

#include "game/screens/match/MatchScene.h"

namespace truco {

class OnlineGameController;
class OnlineMatchDriver;

class OnlineMatchScreen {
 public:
  // False (and nothing loads) when `game` is not at a table (Waiting, Staking or later).
  // `autoPlayer`: the automatic player presses the controls for the local
  // seat (the headless client's --autoplay); otherwise the person does.
  static bool Open(OnlineGameController& game, bool autoPlayer = false);

  // --- for the screen's builder (GameScreens) ---------------------------------
  // The table the match screen about to be built plays; null for an offline match.
  static OnlineGameController* Pending();
  // The options of that screen: the table's variant, size and best-of, the
  // shared seed, the automatic player when the road plays by itself.
  static MatchSceneOptions Options(MatchSceneOptions base);
  // Wires the screen just built to the pending table (its seats, its rules'
  // config, no local rewards: the backend pays online); null offline.
  static OnlineMatchDriver* Attach(MatchScene& scene);
  // The driver of the online match screen showing now; null when none.
  static OnlineMatchDriver* Current();
};

}  // namespace truco

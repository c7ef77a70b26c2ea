#pragma once
// The game's sound effects, by the values the screens use.

namespace truco {

enum GameSounds : int {
  clickNormal = 0,  // every button
  clickStrong = 1,
  cardPlace = 2,    // a card dealt, played, or the turned card shown
  cardSliding = 3,  // table or hands cleared
  denied = 4,
  pointWin = 5,
  pointLose = 6,
  pointEmpate = 7,
};

inline constexpr int kGameSoundsCount = 8;

}  // namespace truco

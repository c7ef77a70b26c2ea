#pragma once
// The two looping musics.

namespace truco {

enum GameMusic : int {
  mainMusic = 0,    // menus
  inGameMusic = 1,  // the match table
};

}  // namespace truco

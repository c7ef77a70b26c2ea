#pragma once
// The anchors of one table layout: eight seat places and eight card places
// numbered around the table (0 at the bottom, counting towards the right, so
// 4 is at the top), the deck pile, the turned card and the point where dealt
// and discarded cards start and end. Plain data: the table pictures are
// drawn to it and the match screen places its objects on it.

#include <array>
#include <string>
#include <vector>

#include "platform/engine/core/Math.h"

namespace truco {

struct TableLayout {
  std::string name;
  engine::Color felt;
  std::array<engine::Vec2, 8> seats;
  std::array<engine::Vec2, 8> cardPlaces;
  engine::Vec2 deck;     // the deck pile
  engine::Vec2 manilha;  // the turned card
  engine::Vec2 cardStart;

  // The layouts the match screen chooses from.
  static const std::vector<TableLayout>& All();
  // The place (0..7) of seat `idPlayer` (1-based) at a table of
  // `qntPlayers` per team: the teams alternate around it. 0 outside.
  static int SeatPlace(int qntPlayers, int idPlayer);
};

}  // namespace truco

/*
 * Computes the anchor points of the five table layouts from one shared set of directions, and maps
 * seat numbers to places. Points are in 1920x1080 canvas units with y up, so direction (0, -1) is
 * the bottom place.
 */
#include "game/art/TableLayout.h"

namespace truco {

namespace {

TableLayout MakeLayout(std::string name, engine::Color felt, float spread) {
  TableLayout l;
  l.name = std::move(name);
  l.felt = felt;
  // Seats on an ellipse around the table; cards halfway to the centre.
  const engine::Vec2 c{960, 540};
  const std::array<engine::Vec2, 8> dir{{{0, -1}, {0.72f, -0.62f}, {1, 0}, {0.72f, 0.62f},
                                         {0, 1}, {-0.72f, 0.62f}, {-1, 0}, {-0.72f, -0.62f}}};
  for (int i = 0; i < 8; ++i) {
    // Place 1 at spread 1 has its seat at (1550.4, 279.6) and its card at (1176, 434.6).
    l.seats[i] = {c.x + dir[i].x * 820 * spread, c.y + dir[i].y * 420 * spread};
    l.cardPlaces[i] = {c.x + dir[i].x * 300 * spread, c.y + dir[i].y * 170 * spread};
  }
  l.deck = {c.x + 520 * spread, c.y + 40};
  l.manilha = {c.x + 600 * spread, c.y + 40};
  l.cardStart = l.deck;
  return l;
}

}  // namespace

const std::vector<TableLayout>& TableLayout::All() {
  static const std::vector<TableLayout> layouts{
      MakeLayout("Layout0", engine::Color::Rgb8(22, 110, 52), 1.0f),
      MakeLayout("Layout1", engine::Color::Rgb8(24, 70, 130), 0.97f),
      MakeLayout("Layout2", engine::Color::Rgb8(120, 28, 36), 1.0f),
      MakeLayout("Layout3", engine::Color::Rgb8(70, 52, 110), 0.95f),
      MakeLayout("Layout4", engine::Color::Rgb8(96, 66, 34), 0.98f),
  };
  return layouts;
}

// With two per team, seat 3 gets place 4, facing seat 1. The result 0 is also seat 1's real place,
// so callers can't use it to detect a bad seat.
int TableLayout::SeatPlace(int qntPlayers, int idPlayer) {
  static const int one[] = {0, 4};
  static const int two[] = {0, 2, 4, 6};
  static const int three[] = {0, 1, 3, 4, 5, 7};
  if (idPlayer < 1 || idPlayer > 2 * qntPlayers) return 0;
  switch (qntPlayers) {
    case 1: return one[idPlayer - 1];
    case 2: return two[idPlayer - 1];
    case 3: return three[idPlayer - 1];
    default: return 0;
  }
}

}  // namespace truco

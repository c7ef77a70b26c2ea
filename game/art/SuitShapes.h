#pragma once
// The four French suit symbols as cairo paths, plus the colours of a suit.
// Suits use the values of the game's suit enumeration: 0 ouros (diamonds),
// 1 espadas (spades), 2 copas (hearts), 3 paus (clubs).

#include <cairo.h>

#include "platform/engine/core/Math.h"

namespace truco {

class SuitShapes {
 public:
  // Appends the symbol centred on (cx, cy), `size` tall, to the current path;
  // `flipped` turns it upside down (the lower pips of a printed card).
  static void Path(cairo_t* cr, int suit, double cx, double cy, double size, bool flipped = false);
  // Fills the symbol with the suit's colour, lit from the top of the picture
  // whichever way the symbol points.
  static void Draw(cairo_t* cr, int suit, double cx, double cy, double size, bool flipped = false);
  static bool IsRed(int suit) { return suit == 0 || suit == 2; }
  static engine::Color Ink(int suit);
};

}  // namespace truco

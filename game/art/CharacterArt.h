#pragma once
// Draws a person's head and shoulders from a CharacterLook, in two styles: an
// outlined illustration (partner portraits) and a soft, shaded "photo" with a
// blurred background (the human-looking bots).

#include "game/art/CharacterLook.h"
#include "platform/engine/draw/Painter.h"

namespace truco {

enum class CharacterStyle { Illustration, Photo };

class CharacterArt {
 public:
  // Fills the square (x, y, size) with the background and the person.
  static void Draw(engine::Painter& p, const CharacterLook& look, double x, double y, double size,
                   CharacterStyle style);

 private:
  struct Pen;
  static void Background(Pen& pen);
  static void HairBack(Pen& pen);
  static void Body(Pen& pen);
  static void FacePath(Pen& pen);
  static void Head(Pen& pen);
  static void PhotoModelling(Pen& pen);
  static void Face(Pen& pen);
  static void PhotoMouth(Pen& pen);
  static void FacialHairShape(Pen& pen);
  static void HairFront(Pen& pen);
  static void Accessories(Pen& pen);
};

}  // namespace truco

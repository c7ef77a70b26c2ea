#pragma once
// A text drawn in the object's rect. The text may carry <color=...>…</color>
// and <b>…</b> markup. It is drawn in the player's language (TextTranslation)
// unless `translate` is off.

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 32;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  // Shrinks the font (down to minFontSize) until the text fits the rect.
  bool bestFit = false;
  int minFontSize = 10;
  // A line too long for the rect is cut and ends in "…" (names; set wrap off).
  bool ellipsis = false;
  Color outlineColor = Color::Clear();  // alpha 0: no outline
  // Off for names and what a player typed: shown exactly as written.
  bool translate = true;
};

}  // namespace engine

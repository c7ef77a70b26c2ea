#pragma once
// Something drawn: a tint colour, and whether it catches the pointer.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
};

}  // namespace engine

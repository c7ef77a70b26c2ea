#pragma once
// A sprite drawn in the object's rect, tinted, optionally filled in part
// (the turn clocks fill radially, bars horizontally). No sprite draws a plain
// rectangle of the tint colour.

#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;       // 0..1, used when type is Filled
  bool fillClockwise = true;
  int fillOrigin = 0;         // radial: 0 top, 1 right, 2 bottom, 3 left; horizontal: 0 left, 1 right
  bool preserveAspect = false;

  // Sets the rect to the sprite's pixel size.
  void SetNativeSize();
};

}  // namespace engine

#pragma once
// Clips the drawing and the pointer hits of the object's children to its
// rect (scroll view viewports). The clip is the rect's upright bounding box,
// intersected with any mask above.

#include "platform/engine/core/Component.h"

namespace engine {

class Mask : public Component {
 public:
  // Whether the mask's own Graphic is drawn (it always clips).
  bool showMaskGraphic = true;
};

}  // namespace engine

#pragma once
// Marks the root of a drawn screen layer. Layers draw in sortingOrder, then in
// the order their roots were made; inside a layer, children draw after (over)
// their parents, in sibling order.

#include "platform/engine/core/Component.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  float referenceWidth = 1920;
  float referenceHeight = 1080;
};

}  // namespace engine

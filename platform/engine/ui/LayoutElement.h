#pragma once
// Sizes a layout group gives its children: preferred, and a share of what is left.

#include "platform/engine/core/Component.h"

namespace engine {

class LayoutElement : public Component {
 public:
  float preferredWidth = -1;   // -1: not set
  float preferredHeight = -1;
  float minWidth = -1;
  float minHeight = -1;
  float flexibleWidth = -1;
  float flexibleHeight = -1;
  bool ignoreLayout = false;
};

}  // namespace engine

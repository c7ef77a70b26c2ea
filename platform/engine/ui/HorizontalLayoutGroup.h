#pragma once
// Children side by side, left to right (the hand of cards, the bottom bar).

#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(0) {}
};

}  // namespace engine

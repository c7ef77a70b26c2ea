#pragma once
// Children one under the other, top to bottom (lists, menus).

#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(1) {}
};

}  // namespace engine

#pragma once
// Children in cells of one size, row by row from the top left. With no
// column count, as many columns as fit the width.

#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int columns = 0;  // 0: as many as fit

  Vec2 PreferredSize() const override;
  int ColumnCount() const;

 protected:
  void Arrange() override;
};

}  // namespace engine

/*
 * Sizes and places children in equal cells, with PreferredSize and Arrange sharing the same column
 * and row arithmetic.
 */
#include "platform/engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Object.h"

namespace engine {

int GridLayoutGroup::ColumnCount() const {
  if (columns > 0) return columns;
  float inner = InnerSize().x;
  // One spacing is added because n columns have n - 1 gaps: width 320, cell 100 and spacing 10
  // give 330 / 110 = 3. The floor of 1 on the divisor avoids dividing by zero.
  return std::max(1, int(std::floor((inner + spacing.x) / std::max(1.f, cellSize.x + spacing.x))));
}

Vec2 GridLayoutGroup::PreferredSize() const {
  int n = int(LayoutChildren().size());
  int cols = std::max(1, std::min(ColumnCount(), std::max(1, n)));
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  float w = cols * cellSize.x + (cols - 1) * spacing.x + padding.left + padding.right;
  float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y + padding.top + padding.bottom;
  return {w, h};
}

void GridLayoutGroup::Arrange() {
  auto children = LayoutChildren();
  int cols = ColumnCount();
  int n = int(children.size());
  int usedCols = std::max(1, std::min(cols, n));
  // Rounds up: 7 children in 3 columns need 3 rows.
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  Vec2 inner = InnerSize();
  float gridW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float gridH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  // The alignment value packs row and column: 5 gives row 1, column 2, so half the spare height
  // and all the spare width go before the grid.
  int row = int(childAlignment) / 3, col = int(childAlignment) % 3;
  float x0 = padding.left + std::max(0.f, inner.x - gridW) * float(col) / 2;
  float y0 = padding.top + std::max(0.f, inner.y - gridH) * float(row) / 2;
  for (int i = 0; i < n; ++i) {
    int r = i / cols, c = i % cols;
    Place(*children[i], x0 + c * (cellSize.x + spacing.x), y0 + r * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
}

}  // namespace engine

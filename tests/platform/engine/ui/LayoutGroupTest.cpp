/*
 * Checks where horizontal, vertical and grid layout groups put and size the children of one bar.
 * The fixture supplies a bar with known edges; each test attaches a group, adds child boxes, runs
 * the layout by Rebuild or by an engine step, and compares edges. Left and Top bring an object's
 * own rect into canvas space, so nested objects and the bar are measured on one scale.
 */
#include "platform/engine/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/HorizontalLayoutGroup.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/VerticalLayoutGroup.h"
#include "tests/platform/engine/ui/UiTestScene.h"

namespace engine {
namespace {

using testing_ui::Box;

// Canvas-space left edge and top edge of an object's rect.
float Left(Object* o) { return o->rectTransform().LocalToWorld().Apply(o->rectTransform().rectMin()).x; }
float Top(Object* o) { return o->rectTransform().LocalToWorld().Apply(o->rectTransform().rectMax()).y; }

class LayoutGroupTest : public ::testing::Test {
 protected:
  Engine engine;
  // A 1000x200 bar whose left edge is at x 460 and top at y 640.
  Object* bar = Box("bar", {960, 540}, {1000, 200});
};

TEST_F(LayoutGroupTest, RowPlacesChildrenByPreferredWidthWithSpacing) {
  auto* row = bar->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 10;
  // As the results show, the first value is the left edge and the third the top: a starts at 460 +
  // 20 = 480 and the tops lie at 640 - 5 = 635.
  row->padding = {20, 0, 5, 0};
  row->childControlWidth = true;
  Object* a = Box("a", {}, {50, 50}, bar);
  Object* b = Box("b", {}, {50, 50}, bar);
  Object* hidden = Box("hidden", {}, {50, 50}, bar);
  Object* c = Box("c", {}, {50, 80}, bar);
  b->AddComponent<LayoutElement>()->preferredWidth = 200;
  // An inactive child takes neither width nor a gap, so c starts at 540 + 200 + 10 = 750.
  hidden->SetActive(false);
  row->Rebuild();
  EXPECT_FLOAT_EQ(Left(a), 480);
  EXPECT_FLOAT_EQ(Left(b), 540);
  EXPECT_FLOAT_EQ(b->rectTransform().size().x, 200);
  EXPECT_FLOAT_EQ(Left(c), 750);
  EXPECT_FLOAT_EQ(Top(c), 635);
  EXPECT_FLOAT_EQ(row->PreferredSize().x, 20 + 50 + 10 + 200 + 10 + 50);
  EXPECT_FLOAT_EQ(row->PreferredSize().y, 85);

  // Centred: the spare room splits on both sides.
  row->childAlignment = TextAnchor::MiddleCenter;
  row->padding = {};
  row->Rebuild();
  EXPECT_FLOAT_EQ(Left(a), 460 + (1000 - 320) / 2.f);
  // Force-expanded, the children share the spare room.
  row->childForceExpandWidth = true;
  row->Rebuild();
  // The bar's 1000 less two gaps of 10 is handed out in full.
  EXPECT_FLOAT_EQ(a->rectTransform().size().x + b->rectTransform().size().x + c->rectTransform().size().x, 980);
}

TEST_F(LayoutGroupTest, ColumnFitsItsHeightAndNestedGroupsFollow) {
  auto* column = bar->AddComponent<VerticalLayoutGroup>();
  column->fitHeight = true;
  column->spacing = 5;
  column->childControlWidth = true;
  column->childControlHeight = true;
  Object* inner = Box("inner", {}, {10, 10}, bar);
  auto* innerRow = inner->AddComponent<HorizontalLayoutGroup>();
  innerRow->childControlWidth = true;
  innerRow->childControlHeight = true;
  Object* x = Box("x", {}, {100, 60}, inner);
  Box("y", {}, {100, 90}, inner);
  Object* last = Box("last", {}, {300, 40}, bar);
  engine.Step(0.1);  // layout runs after Update
  // The inner row is as wide as both its children, 100 + 100, and as tall as the taller one; the
  // column needs that height to place last.
  EXPECT_FLOAT_EQ(inner->rectTransform().size().y, 90);
  EXPECT_FLOAT_EQ(inner->rectTransform().size().x, 200);
  EXPECT_FLOAT_EQ(bar->rectTransform().size().y, 90 + 5 + 40);
  EXPECT_FLOAT_EQ(Top(last), Top(bar) - 95);
  EXPECT_FLOAT_EQ(Left(x), Left(bar));
}

TEST_F(LayoutGroupTest, GridFillsRowsFromTheTopLeft) {
  auto* grid = bar->AddComponent<GridLayoutGroup>();
  grid->cellSize = {300, 80};
  grid->spacing = {20, 10};
  std::vector<Object*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Box("cell", {}, {1, 1}, bar));
  grid->Rebuild();
  // Three cells need 3 * 300 + 2 * 20 = 940 of the 1000; a fourth would need 1260.
  EXPECT_EQ(grid->ColumnCount(), 3);
  EXPECT_FLOAT_EQ(Left(cells[2]), 460 + 640);
  EXPECT_FLOAT_EQ(Top(cells[3]), 640 - 90);
  EXPECT_FLOAT_EQ(Left(cells[3]), 460);
  EXPECT_FLOAT_EQ(cells[4]->rectTransform().size().x, 300);
  EXPECT_FLOAT_EQ(grid->PreferredSize().y, 170);
}

}  // namespace
}  // namespace engine

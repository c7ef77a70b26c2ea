#pragma once
// Places the shown children of an object in a row, a column or a grid, from
// their preferred sizes (a LayoutElement's, a nested group's, or else the
// child's own size). Layout runs every frame after Update, top groups first
// (each places its children and then lays out groups below), and at once on
// Rebuild(). Children get anchors at the group's top left.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/ui/Text.h"

namespace engine {

struct LayoutPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  LayoutPadding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Resize the group itself to its preferred size (a list inside a scroll view).
  bool fitWidth = false;
  bool fitHeight = false;

  void Rebuild();
  virtual Vec2 PreferredSize() const = 0;
  void LateUpdate() override;

  // What a child asks for: a LayoutElement's preferred size, a group's, or its own.
  static Vec2 PreferredSizeOf(const Object& child);
  static bool TakesPart(const Object& child);

 protected:
  virtual void Arrange() = 0;
  // Puts a child's rect at (x, y) from the group's top left (y grows downwards), sized w x h.
  void Place(Object& child, float x, float y, float w, float h) const;
  std::vector<Object*> LayoutChildren() const;
  Vec2 InnerSize() const;
};

// Shared by the row and the column: `axis` 0 lays out along x, 1 along y.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool reverseArrangement = false;

  Vec2 PreferredSize() const override;

 protected:
  explicit LinearLayoutGroup(int axis) : axis_(axis) {}
  void Arrange() override;

 private:
  Vec2 SizeOf(const Object& child) const;
  int axis_;
};

}  // namespace engine

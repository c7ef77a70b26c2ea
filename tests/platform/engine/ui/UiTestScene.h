#pragma once
// Builds small screens for the input and widget tests: boxes placed by their
// centre in canvas units, with an Image that catches the pointer.

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"

namespace engine::testing_ui {

inline Object* Box(const char* name, Vec2 centre, Vec2 size, Object* parent = nullptr) {
  Object* o = Object::Create(name, parent);
  auto& rt = o->rectTransform();
  if (!parent) rt.SetAnchors({0, 0}, {0, 0});
  rt.sizeDelta = size;
  rt.anchoredPosition = centre;
  o->AddComponent<Image>();
  return o;
}

}  // namespace engine::testing_ui

/*
 * Assembles the menu's shared elements from UiBuilder's pieces and adds the sizes, colours and
 * positions the menu uses. The functions keep no state: each builds under the parent or layer it
 * is given and returns the element for the caller to fill or wire up. MenuPanel uses Caption for
 * its heading.
 */
#include "game/screens/menu/MenuWidgets.h"

#include <algorithm>

#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Color;
using engine::Object;
using engine::Vec2;

engine::InputField* MenuWidgets::TextField(Object* parent, const std::string& name, const std::string& placeholder,
                                           Vec2 at, Vec2 size, int characterLimit) {
  Object* o = Object::Create(name, parent);
  UiBuilder::Place(o, {0.5f, 0.5f}, at, size);
  auto* back = o->AddComponent<engine::Image>();
  back->sprite = UiSprites::Chip();
  back->type = engine::ImageType::Sliced;
  back->color = Color::Rgb8(250, 246, 235);
  auto* field = o->AddComponent<engine::InputField>();
  field->characterLimit = characterLimit;
  // The font follows the height up to 40: a field 60 high gets 25, and from 96 upwards the cap
  // holds.
  const int font = std::min(40, static_cast<int>(size.y * 0.42f));
  engine::Text* typed = UiBuilder::Label(o, "Text", "", font, {size.x - 40, size.y - 10}, Color::Rgb8(30, 30, 30));
  typed->alignment = engine::TextAnchor::MiddleLeft;
  typed->translate = false;  // what the player typed is shown as typed
  field->textComponent = typed;
  // The hint has the same font, box and alignment as the typed text, so the words do not jump when
  // typing starts.
  engine::Text* hint = UiBuilder::Label(o, "Placeholder", placeholder, font, {size.x - 40, size.y - 10},
                                        Color::Rgb8(140, 140, 140));
  hint->alignment = engine::TextAnchor::MiddleLeft;
  field->placeholder = hint;
  return field;
}

engine::Slider* MenuWidgets::HorizontalSlider(Object* parent, const std::string& name, Vec2 at, Vec2 size) {
  return UiBuilder::GaugeSlider(parent, name, at, size, 10, true);
}

engine::Text* MenuWidgets::Caption(Object* parent, const std::string& name, const std::string& text, int fontSize,
                                   Vec2 at, Vec2 size, Color color, bool bold) {
  engine::Text* t = UiBuilder::Label(parent, name, text, fontSize, size, color, bold);
  // Label takes no position, so the caption is moved once it exists.
  t->gameObject()->rectTransform().anchoredPosition = at;
  return t;
}

Object* MenuWidgets::MenuPanel(Object* canvas, const std::string& name, const std::string& heading) {
  Object* panel = UiBuilder::Panel(canvas, name, {1560, 760})->gameObject();
  panel->rectTransform().anchoredPosition = {0, -5};
  // The heading is centred 330 above the middle of a panel 760 high, so its 70 units end 15 below
  // the top edge. An empty heading creates no object at all.
  if (!heading.empty()) Caption(panel, "Heading", heading, 46, {0, 330}, {1200, 70}, UiColors::Cream(), true);
  return panel;
}

Object* MenuWidgets::PopupLayer(const std::string& name, int sortingOrder, Vec2 size, Object** panel) {
  Object* layer = UiBuilder::Layer(name, sortingOrder);
  Object* back = UiBuilder::Backdrop(layer, "background");
  Object* p = UiBuilder::Panel(back, "Panel", size)->gameObject();
  // The panel pointer is optional. The returned layer is the root, so hiding it hides the backdrop
  // and the panel too.
  if (panel) *panel = p;
  return layer;
}

}  // namespace truco

/*
 * Places and dresses interface elements so that the screen's views share one look. The placing
 * functions write an element's anchors, pivot, position and size, and the ones that create objects
 * build on Place. Text styling goes through StyleText, while button faces and dialog boxes take
 * their sliced sprites from MatchArt.
 */
#include "game/screens/match/MatchStyle.h"

#include <algorithm>

#include "game/screens/match/MatchArt.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

void MatchStyle::PlaceAbsolute(engine::Object* o, engine::Vec2 at, engine::Vec2 size) {
  auto& rt = o->rectTransform();
  // Both anchors sit on one point of the parent, so `sizeDelta` is the element's full size and
  // `at` counts from the parent's zero corner.
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = at;
  rt.sizeDelta = size;
}

void MatchStyle::Place(engine::Object* o, engine::Vec2 offset, engine::Vec2 size) {
  auto& rt = o->rectTransform();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = offset;
  rt.sizeDelta = size;
}

void MatchStyle::StyleText(engine::Text* text, int fontSize, engine::Color color, bool bold, bool outline) {
  if (!text) return;
  text->fontSize = fontSize;
  text->color = color;
  text->bold = bold;
  text->bestFit = true;
  // Text that does not fit may shrink to half its size but not below 12: size 40 can go down to
  // 20, size 20 only to 12.
  text->minFontSize = std::max(12, fontSize / 2);
  text->outlineColor = outline ? engine::Color{0, 0, 0, 0.7f} : engine::Color::Clear();
}

engine::Text* MatchStyle::Label(engine::Object* parent, const std::string& name, const std::string& text,
                                int fontSize, engine::Vec2 offset, engine::Vec2 size, engine::Color color,
                                bool bold) {
  engine::Object* o = engine::Object::Create(name, parent);
  Place(o, offset, size);
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  StyleText(t, fontSize, color, bold);
  return t;
}

// Can be called again on the same button, since an existing Image is reused. Without a given label
// or a child named "Text", only the face changes.
void MatchStyle::StyleButton(engine::Button* button, engine::Color color, int fontSize, engine::Text* label) {
  if (!button) return;
  engine::Object* o = button->gameObject();
  auto* face = o->GetOrAddComponent<engine::Image>();
  face->sprite = MatchArt::Button();
  face->type = engine::ImageType::Sliced;
  face->color = color;
  if (!label)
    if (engine::Object* child = o->Find("Text")) label = child->GetComponent<engine::Text>();
  if (label) {
    label->gameObject()->rectTransform().Stretch();
    // On stretched anchors the size is relative to the button: a 200x80 button leaves the label
    // 184x72, clear of the rim.
    label->gameObject()->rectTransform().sizeDelta = {-16, -8};
    StyleText(label, fontSize, engine::Color::White());
  }
}

engine::Image* MatchStyle::DialogBox(engine::Object* panel, engine::Vec2 offset, engine::Vec2 size) {
  engine::Object* box = engine::Object::Create("Box", panel);
  // A new child would otherwise come last and cover the panel's contents.
  box->SetSiblingIndex(0);
  Place(box, offset, size);
  auto* image = box->AddComponent<engine::Image>();
  image->sprite = MatchArt::Panel();
  image->type = engine::ImageType::Sliced;
  return image;
}

// The picture has no sprite yet; the caller sets it on the returned Image.
engine::Image* MatchStyle::Picture(engine::Object* parent, const std::string& name, engine::Vec2 offset,
                                   engine::Vec2 size) {
  engine::Object* o = engine::Object::Create(name, parent);
  Place(o, offset, size);
  auto* image = o->AddComponent<engine::Image>();
  // Decoration must not catch taps meant for the controls beneath it.
  image->raycastTarget = false;
  return image;
}

}  // namespace truco

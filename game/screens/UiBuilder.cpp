/*
 * Assembles canvases, pictures, labels, buttons and sliders as trees of named engine objects, and
 * hands back the object or component that the caller goes on to adjust. Panels, pictures, labels,
 * buttons and check boxes start centred in their parent through Place, so callers move them
 * afterwards by writing anchoredPosition. Larger pieces are built from smaller ones: Loading puts
 * two labels and a gauge on a ScreenLayer, which is itself a Layer with a background. No state is
 * kept here between calls.
 */
#include "game/screens/UiBuilder.h"

#include "game/screens/UiSprites.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace truco {

using engine::Color;
using engine::Object;
using engine::Vec2;

Object* UiBuilder::Layer(const std::string& name, int sortingOrder) {
  Object* o = Object::Create(name);
  o->rectTransform().Stretch();
  o->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
  return o;
}

// Both anchors meet in one point, so sizeDelta is the element's real size and not a difference
// from the parent's. With anchor {1, 1} and offset {-30, -30} the centre lies 30 units in from the
// parent's top right corner on both axes.
void UiBuilder::Place(Object* o, Vec2 anchor, Vec2 offset, Vec2 size) {
  auto& rt = o->rectTransform();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = offset;
  rt.sizeDelta = size;
}

Object* UiBuilder::Backdrop(Object* parent, const std::string& name) {
  Object* o = Object::Create(name, parent);
  o->rectTransform().Stretch();
  auto* image = o->AddComponent<engine::Image>();
  image->color = UiColors::Dim();
  image->raycastTarget = true;
  return o;
}

engine::Image* UiBuilder::Panel(Object* parent, const std::string& name, Vec2 size) {
  Object* o = Object::Create(name, parent);
  Place(o, {0.5f, 0.5f}, {}, size);
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = UiSprites::Panel();
  image->type = engine::ImageType::Sliced;
  return image;
}

engine::Image* UiBuilder::Picture(Object* parent, const std::string& name, Vec2 size, Color color) {
  Object* o = Object::Create(name, parent);
  Place(o, {0.5f, 0.5f}, {}, size);
  auto* image = o->AddComponent<engine::Image>();
  image->color = color;
  // A plain picture must not take presses meant for the elements behind it.
  image->raycastTarget = false;
  return image;
}

engine::Text* UiBuilder::Label(Object* parent, const std::string& name, const std::string& text, int fontSize,
                               Vec2 size, Color color, bool bold) {
  Object* o = Object::Create(name, parent);
  Place(o, {0.5f, 0.5f}, {}, size);
  auto* label = o->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->bold = bold;
  // With best fit on, fontSize is the wished size, and a long text may shrink towards 14 to stay
  // within its box.
  label->bestFit = true;
  label->minFontSize = 14;
  label->outlineColor = Color{0, 0, 0, 0.45f};
  return label;
}

engine::Button* UiBuilder::MakeButton(Object* parent, const std::string& name, const std::string& label,
                                      Color color, Vec2 size, std::function<void()> onClick) {
  Object* o = Object::Create(name, parent);
  Place(o, {0.5f, 0.5f}, {}, size);
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = UiSprites::Button();
  image->type = engine::ImageType::Sliced;
  image->color = color;
  auto* button = o->AddComponent<engine::Button>();
  button->targetGraphic = image;
  // An empty function is not registered, since calling one would throw. A caller may leave onClick
  // out and add its listeners later, as the yes/no menu does.
  if (onClick) button->AddListener(std::move(onClick));
  // The font follows the button's height: 104 gives int(104 * 0.38) = 39. The text box is 24
  // narrower and 12 lower than the button, which keeps the words off the rim.
  engine::Text* text = Label(o, "Text", label, int(size.y * 0.38f), size - Vec2{24, 12}, Color::White(), true);
  text->outlineColor = Color{0, 0, 0, 0.6f};
  return button;
}

Object* UiBuilder::ScreenLayer(const std::string& name, int sortingOrder) {
  Object* canvas = Layer(name, sortingOrder);
  Object* back = Object::Create("Background", canvas);
  back->rectTransform().Stretch();
  auto* image = back->AddComponent<engine::Image>();
  image->sprite = UiSprites::MenuBackground();
  image->raycastTarget = false;
  return canvas;
}

LoadingPicture UiBuilder::Loading(const std::string& name, int sortingOrder) {
  LoadingPicture out;
  out.canvas = ScreenLayer(name, sortingOrder);
  engine::Text* title = Label(out.canvas, "Title", "TRUCO", 150, {1200, 220}, UiColors::Gold(), true);
  title->gameObject()->rectTransform().anchoredPosition = {0, 150};

  out.bar = GaugeSlider(out.canvas, "sliderLoading", {0, -160}, {1000, 44}, 12, false);
  // The bar only reports progress, so input is turned off on the slider as well as on its track.
  out.bar->interactable = false;

  out.percent = Label(out.canvas, "txtPercent", "0%", 54, {400, 80}, UiColors::Cream(), true);
  out.percent->gameObject()->rectTransform().anchoredPosition = {0, -240};
  return out;
}

engine::Toggle* UiBuilder::CheckBox(Object* parent, const std::string& name, const std::string& label, Vec2 size) {
  Object* o = Object::Create(name, parent);
  Place(o, {0.5f, 0.5f}, {}, size);
  // A clear hit area over the whole row, so the label is pressable too.
  auto* hit = o->AddComponent<engine::Image>();
  hit->color = Color::Clear();
  auto* toggle = o->AddComponent<engine::Toggle>();
  Object* box = Object::Create("Box", o);
  Place(box, {0, 0.5f}, {size.y / 2, 0}, {size.y, size.y});
  auto* boxImage = box->AddComponent<engine::Image>();
  boxImage->sprite = UiSprites::CheckBox();
  // Box and tick let the pointer through, so a press on them reaches the row's hit area, on the
  // object that carries the toggle.
  boxImage->raycastTarget = false;
  Object* mark = Object::Create("Checkmark", box);
  mark->rectTransform().Stretch();
  auto* markImage = mark->AddComponent<engine::Image>();
  markImage->sprite = UiSprites::CheckMark();
  markImage->raycastTarget = false;
  toggle->graphic = markImage;
  // In a 400 by 60 row the box fills the left 60 units and the label is 400 - 60 - 16 = 324 wide.
  // Its centre moves right by (60 + 16) / 2 = 38, so it runs from 76 to the row's end at 400,
  // leaving a gap of 16 after the box.
  engine::Text* text = Label(o, "Label", label, int(size.y * 0.55f), {size.x - size.y - 16, size.y});
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->gameObject()->rectTransform().anchoredPosition = {(size.y + 16) / 2, 0};
  return toggle;
}

engine::Slider* UiBuilder::GaugeSlider(Object* parent, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                                       float inset, bool touchable) {
  Object* bar = Object::Create(name, parent);
  Place(bar, {0.5f, 0.5f}, at, size);
  auto* track = bar->AddComponent<engine::Image>();
  track->sprite = UiSprites::Chip();
  track->type = engine::ImageType::Sliced;
  track->color = Color::Rgb8(16, 30, 22);
  track->raycastTarget = touchable;
  Object* fillArea = Object::Create("Fill Area", bar);
  fillArea->rectTransform().Stretch();
  // On a stretched rect sizeDelta is added to the parent's size, so the inset is the total taken
  // off each axis, not the margin per side: 12 turns a 1000 by 44 track into a 988 by 32 fill
  // area.
  fillArea->rectTransform().sizeDelta = {-inset, -inset};
  Object* fill = Object::Create("Fill", fillArea);
  fill->rectTransform().Stretch();
  auto* fillImage = fill->AddComponent<engine::Image>();
  fillImage->sprite = UiSprites::Chip();
  fillImage->type = engine::ImageType::Sliced;
  fillImage->color = UiColors::Gold();
  // The fill never takes the pointer, so the track behind it alone decides, through touchable,
  // whether the bar can be pressed.
  fillImage->raycastTarget = false;
  auto* slider = bar->AddComponent<engine::Slider>();
  slider->fillRect = fill;
  return slider;
}

engine::Object* UiBuilder::VerticalScroll(engine::Object* parent, const std::string& name, engine::Vec2 at,
                                          engine::Vec2 size, engine::ScrollView** scrollView) {
  engine::Object* scroll = engine::Object::Create(name, parent);
  Place(scroll, {0.5f, 0.5f}, at, size);
  scroll->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0.25f};
  auto* view = scroll->AddComponent<engine::ScrollView>();
  engine::Object* viewport = engine::Object::Create("Viewport", scroll);
  viewport->rectTransform().Stretch();
  // This image is there for the mask on the same object, so it is clear and the mask is told not
  // to show it.
  viewport->AddComponent<engine::Image>()->color = engine::Color::Clear();
  viewport->AddComponent<engine::Mask>()->showMaskGraphic = false;
  engine::Object* content = engine::Object::Create("Content", viewport);
  auto& crt = content->rectTransform();
  // Full width, hung from the top edge with the pivot there too: when the caller's layout makes
  // the content taller it grows downwards and the first row stays in place. It starts as high as
  // the view, so there is nothing to scroll yet.
  crt.anchorMin = {0, 1};
  crt.anchorMax = {1, 1};
  crt.pivot = {0.5f, 1};
  crt.sizeDelta = {0, size.y};
  view->content = content;
  view->viewport = viewport;
  view->horizontal = false;
  if (scrollView) *scrollView = view;
  return content;
}

}  // namespace truco

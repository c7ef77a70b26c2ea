/*
 * Builds a full-screen layer of engine objects, counts it down frame by frame and reports once how
 * it ended. Open creates the layer and makes it the current overlay, Update lowers the remaining
 * time and swaps the skip button for the close button at zero, and both buttons lead to Close. At
 * most one overlay is current at a time.
 */
#include "platform/ads/client/AdClipOverlay.h"

#include <cmath>
#include <string>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace ads {
namespace {

using engine::Color;
using engine::Object;

AdClipOverlay* current = nullptr;

// Anchors and pivot are all at the centre, so offset is measured from the middle of the parent and
// size does not depend on the parent's own.
Object* Box(Object* parent, const char* name, engine::Vec2 offset, engine::Vec2 size, Color color) {
  Object* o = Object::Create(name, parent);
  auto& rt = o->rectTransform();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = offset;
  rt.sizeDelta = size;
  o->AddComponent<engine::Image>()->color = color;
  return o;
}

engine::Text* Words(Object* parent, const char* name, const std::string& text, int size, engine::Vec2 offset,
                    engine::Vec2 box) {
  Object* o = Object::Create(name, parent);
  auto& rt = o->rectTransform();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = offset;
  rt.sizeDelta = box;
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = true;
  t->color = Color::White();
  return t;
}

Object* PressButton(Object* parent, const char* name, const char* label, engine::Vec2 offset,
                    std::function<void()> onClick) {
  Object* o = Box(parent, name, offset, {260, 90}, Color::Rgb8(40, 40, 40));
  o->AddComponent<engine::Button>()->AddListener(std::move(onClick));
  Words(o, "Text", label, 36, {0, 0}, {240, 80});
  return o;
}

}  // namespace

AdClipOverlay* AdClipOverlay::Current() { return current; }

AdClipOverlay* AdClipOverlay::Open(double seconds, std::function<void(bool)> onclose) {
  // A clip still on show is closed as not watched, and its callback runs before the new layer is
  // created.
  if (current) current->Close(false);
  Object* layer = Object::Create(kName);
  layer->rectTransform().Stretch();
  layer->AddComponent<engine::Canvas>()->sortingOrder = 1000;
  Object* felt = Object::Create("Clip", layer);
  felt->rectTransform().Stretch();
  auto* image = felt->AddComponent<engine::Image>();
  image->color = Color::Rgb8(14, 82, 46);
  image->raycastTarget = true;  // the table below takes no touches while it runs
  auto* overlay = layer->AddComponent<AdClipOverlay>();
  overlay->total_ = overlay->remaining_ = std::max(0.0, seconds);
  overlay->onclose_ = std::move(onclose);
  Words(felt, "Title", "TRUCO", 160, {0, 300}, {1200, 200});
  Words(felt, "Slogan", "Chame os amigos e peça truco!", 56, {0, -330}, {1400, 100});
  overlay->card_ = Box(felt, "Card", {0, 0}, {240, 340}, Color::Rgb8(245, 240, 225));
  Words(overlay->card_, "Face", "A", 150, {0, 0}, {220, 300})->color = Color::Rgb8(180, 20, 30);
  overlay->countdown_ = Words(felt, "Countdown", "", 48, {820, 460}, {200, 80});
  overlay->skip_ = PressButton(felt, "Skip", "Pular", {-780, 460}, [overlay] { overlay->Close(false); });
  overlay->close_ = PressButton(felt, "Close", "Fechar", {780, 460}, [overlay] { overlay->Close(true); });
  overlay->close_->SetActive(false);
  current = overlay;
  // Run once by hand so that the countdown and the buttons are right before the first frame; a
  // clip of zero seconds offers its close button at once.
  overlay->Update();
  return overlay;
}

void AdClipOverlay::Update() {
  if (closed_) return;
  remaining_ = std::max(0.0, remaining_ - engine::Time::unscaledDeltaTime());
  // The card turns once a second: the clip's only motion.
  const double phase = total_ - remaining_;
  // The width follows the cosine: full at 0 s, edge-on at 0.5 s, full again at 1 s. Without abs
  // the scale would turn negative and mirror the card.
  card_->rectTransform().localScale = {static_cast<float>(std::abs(std::cos(phase * 3.14159265))), 1, 1};
  // Rounded up, so 4.2 seconds left shows 5, and 1 stays up until the clip has ended.
  countdown_->text = Ended() ? "" : std::to_string(static_cast<int>(std::ceil(remaining_)));
  close_->SetActive(Ended());
  skip_->SetActive(!Ended());
}

void AdClipOverlay::Close(bool watched) {
  if (closed_) return;
  closed_ = true;
  if (current == this) current = nullptr;
  // The callback is moved to a local and current is already cleared, so a callback that opens
  // another clip finds no old overlay to close. The closed_ flag keeps a second Close from
  // reporting again.
  auto onclose = std::move(onclose_);
  Object::Destroy(gameObject());
  // Closing is "watched" only once the clip has run to its end.
  if (onclose) onclose(watched && Ended());
}

}  // namespace ads

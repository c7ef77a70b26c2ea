#include "apps/truco/ArtGalleryScreen.h"

#include <memory>
#include <string>
#include <vector>

#include "game/ui/art/CardArt.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/draw/Painter.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// Drawn once per run; the screen may be loaded again.
struct GalleryArt {
  std::vector<engine::SpritePtr> cards;
  engine::SpritePtr back;
  engine::SpritePtr felt;
};

GalleryArt& Art() {
  static GalleryArt art;
  return art;
}

void DrawCards() {
  GalleryArt& art = Art();
  if (!art.cards.empty()) return;
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank) {
      if (!CardArt::IsDeckCard(rank, suit)) continue;
      engine::Painter p(CardArt::kWidth, CardArt::kHeight);
      CardArt::DrawFace(p, rank, suit);
      art.cards.push_back(p.ToSprite(CardArt::FaceName(rank, suit)));
    }
  engine::Painter back(CardArt::kWidth, CardArt::kHeight);
  CardArt::DrawBack(back);
  art.back = back.ToSprite("back");
}

void DrawFelt() {
  GalleryArt& art = Art();
  if (art.felt) return;
  engine::Painter p(256, 256);
  p.SetRadial(128, 128, 10, 200, {{0, Color::Rgb8(30, 110, 62)}, {1, Color::Rgb8(12, 58, 34)}});
  p.RoundedRect(0, 0, 256, 256, 0);
  p.Fill();
  p.AddGrain(0.05, 7);
  art.felt = p.ToSprite("felt");
}

Object* Node(const std::string& name, Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
             Vec2 pivot = {0.5f, 0.5f}) {
  Object* o = Object::Create(name, parent);
  auto& rt = o->rectTransform();
  rt.SetAnchors(anchorMin, anchorMax);
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return o;
}

engine::Text* Label(Object* parent, const std::string& name, const std::string& text, int size, Vec2 pos,
                    Vec2 box, engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
  Object* o = Node(name, parent, {0, 1}, {0, 1}, pos, box, {0, 1});
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = true;
  t->alignment = align;
  t->color = Color::Rgb8(250, 242, 222);
  t->outlineColor = Color{0, 0, 0, 0.6f};
  return t;
}

engine::Image* Picture(Object* parent, const std::string& name, const engine::SpritePtr& sprite) {
  Object* o = Object::Create(name, parent);
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->preserveAspect = true;
  return image;
}

}  // namespace

engine::SceneDefinition ArtGalleryScreen::Definition() {
  engine::SceneDefinition d;
  d.name = kName;
  d.build = &ArtGalleryScreen::Build;
  // Drawing the pictures is the slow part: done before the swap, one step per frame.
  d.preparation = {DrawCards, DrawFelt};
  return d;
}

void ArtGalleryScreen::Build(engine::Scene&) {
  DrawCards();
  DrawFelt();
  GalleryArt& art = Art();

  Object* root = Object::Create("ArtGallery");
  root->AddComponent<engine::Canvas>();
  root->rectTransform().Stretch();
  auto* background = root->AddComponent<engine::Image>();
  background->sprite = art.felt;
  background->raycastTarget = false;

  Label(root, "Title", "Galeria de arte — cartas, verso e mesa", 44, {40, -24}, {1840, 60});

  // Cards: ten per row, the four suits in rows, then the back.
  Object* cards = Node("Cards", root, {0, 1}, {0, 1}, {40, -100}, {1300, 900}, {0, 1});
  auto* grid = cards->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {120, 168};
  grid->spacing = {10, 12};
  grid->columns = 10;
  for (auto& card : art.cards) Picture(cards, card->name(), card);
  Picture(cards, "back", art.back);

  // A sample corner of a table: a hand fanned out and a turned card.
  Object* table = Node("SampleTable", root, {1, 1}, {1, 1}, {-40, -100}, {500, 700}, {1, 1});
  auto* felt = table->AddComponent<engine::Image>();
  felt->sprite = art.felt;
  felt->color = Color::Rgb8(200, 230, 210);
  Label(table, "Caption", "Mão e vira", 32, {20, -16}, {460, 44});
  for (int i = 0; i < 3 && i < int(art.cards.size()); ++i) {
    engine::Image* card = Picture(table, "Hand" + std::to_string(i), art.cards[size_t(i * 9 + 4)]);
    auto& rt = card->transform();
    rt.sizeDelta = {150, 210};
    rt.anchoredPosition = {float(i - 1) * 110, -170};
    rt.localEulerAngles.z = float(1 - i) * 12;
  }
  engine::Image* vira = Picture(table, "Vira", art.cards.size() > 12 ? art.cards[12] : art.back);
  vira->transform().sizeDelta = {150, 210};
  vira->transform().anchoredPosition = {-60, 130};
  engine::Image* deck = Picture(table, "Deck", art.back);
  deck->transform().sizeDelta = {150, 210};
  deck->transform().anchoredPosition = {60, 140};
  deck->transform().localEulerAngles.z = 90;
}

}  // namespace truco

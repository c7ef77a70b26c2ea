/*
 * Lays out the art library's pictures at fixed places on one canvas. Collect has the library draw
 * everything and gathers the sprites into lists; Build then puts a caption and a grid on the
 * canvas for each list, plus a sample table. The scene definition runs Collect as a preparation
 * step too, so the drawing is done before Build asks for the same pictures. The small helpers
 * below share one coordinate convention, measured from the top left with y growing downwards.
 */
#include "apps/truco/ArtGalleryScreen.h"

#include <string>
#include <vector>

#include "game/art/ArtLibrary.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

using engine::Color;
using engine::Object;
using engine::SpritePtr;
using engine::Vec2;

const Color kCaption = Color::Rgb8(250, 242, 222);

// A rect placed by its top left corner, in canvas units from the screen's top left.
Object* Area(const std::string& name, Object* parent, Vec2 topLeft, Vec2 size) {
  Object* o = Object::Create(name, parent);
  auto& rt = o->rectTransform();
  // Both anchors and the pivot sit at the top left corner. Canvas y grows upwards, so y is
  // negated: a top left of {24, 100} becomes the position {24, -100}.
  rt.SetAnchors({0, 1}, {0, 1});
  rt.pivot = {0, 1};
  rt.anchoredPosition = {topLeft.x, -topLeft.y};
  rt.sizeDelta = size;
  return o;
}

void Caption(Object* parent, const std::string& text, Vec2 topLeft, float width, int size = 30) {
  // The box is 12 units taller than the font size, so size 26 gets a height of 38 with the text
  // centred vertically.
  auto* t = Area("Caption", parent, topLeft, {width, float(size) + 12})->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = true;
  t->alignment = engine::TextAnchor::MiddleLeft;
  t->color = kCaption;
  t->outlineColor = Color{0, 0, 0, 0.55f};
}

engine::Image* Picture(Object* parent, const std::string& name, const SpritePtr& sprite) {
  Object* o = Object::Create(name, parent);
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// A grid of pictures, `columns` wide, cells of `cell` with `gap` between.
Object* Grid(const std::string& name, Object* parent, Vec2 topLeft, int columns, Vec2 cell, float gap,
             const std::vector<SpritePtr>& sprites) {
  // Rounds up so that a part-filled last row counts: 41 sprites in 14 columns give (41 + 13) / 14
  // = 3 rows.
  int rows = (int(sprites.size()) + columns - 1) / columns;
  // Every cell brings a gap except the last in its row or column. With 78 by 109 cells and a gap
  // of 5, 14 columns and 3 rows measure 1157 by 337.
  Vec2 size{columns * (cell.x + gap) - gap, rows * (cell.y + gap) - gap};
  Object* area = Area(name, parent, topLeft, size);
  auto* grid = area->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = cell;
  grid->spacing = {gap, gap};
  grid->columns = columns;
  // A null sprite gets no picture, so later ones move up a cell, though the area's size still
  // counts it.
  for (const SpritePtr& s : sprites)
    if (s) Picture(area, s->name(), s);
  // The cells are placed now that all children exist, rather than left to a later layout pass.
  grid->Rebuild();
  return area;
}

// Everything the gallery shows, drawn (and kept by the art library) in one batch.
struct GalleryArt {
  std::vector<SpritePtr> cards, portraits, badges, signals, icons, bots, tables, frames;
};

GalleryArt Collect() {
  ArtLibrary& art = ArtLibrary::Shared();
  art.DrawAll();
  GalleryArt g;
  g.cards = art.CardFaces();
  // The back must stay last: SampleTable takes it from the end of the list for the deck.
  g.cards.push_back(art.CardBack());
  g.portraits = art.Portraits();
  // Levels 0, 10 and so on up to 150 make 16 badges, two full rows of the eight-column grid.
  for (int level = 0; level <= 150; level += 10) g.badges.push_back(art.Badge(level));
  g.signals = art.Signals();
  for (IconKind kind : IconArt::All()) g.icons.push_back(art.Icon(kind));
  for (int i = 0; i < 4; ++i) {
    g.bots.push_back(art.BotPhoto(false, i));
    g.bots.push_back(art.BotPhoto(true, i));
  }
  // The number of tables is not asked for; the first index that yields no picture ends the list.
  for (int i = 0; art.Table(i); ++i) g.tables.push_back(art.Table(i));
  g.frames = {art.Frame(FrameKind::Ally), art.Frame(FrameKind::Enemy), art.Frame(FrameKind::Special)};
  return g;
}

void SampleTable(Object* root, const GalleryArt& g, Vec2 topLeft, Vec2 size) {
  Object* table = Area("SampleTable", root, topLeft, size);
  auto* felt = table->AddComponent<engine::Image>();
  felt->sprite = g.tables.empty() ? nullptr : g.tables[0];
  felt->color = g.tables.empty() ? Color::Rgb8(20, 90, 50) : Color::White();
  felt->raycastTarget = false;
  // The fixed indices below need the full list; with fewer cards only the felt is shown.
  if (g.cards.size() < 41) return;
  // A hand fanned out at the bottom, the turned card and the deck in the middle,
  // two cards played towards the centre.
  auto card = [&](const std::string& name, const SpritePtr& s, Vec2 centre, float angle) {
    engine::Image* c = Picture(table, name, s);
    auto& rt = c->transform();
    rt.sizeDelta = {96, 134};
    rt.anchoredPosition = centre;
    rt.localEulerAngles.z = angle;
  };
  // The indices are 9, 22 and 35. In a table 388 high the outer cards sit at x -70 and 70, y -122,
  // turned 12 and -12 degrees; the middle one is upright, 8 units higher.
  for (int i = 0; i < 3; ++i)
    card("Hand" + std::to_string(i), g.cards[size_t(i * 13 + 9)], {float(i - 1) * 70, -size.y / 2 + 80 - std::abs(float(i - 1)) * 8}, float(1 - i) * 12);
  card("Vira", g.cards[6], {-60, 10}, 0);
  card("Deck", g.cards.back(), {60, 16}, 90);
  card("Played1", g.cards[22], {-150, 90}, -8);
  card("Played2", g.cards[35], {160, 80}, 10);
}

}  // namespace

engine::SceneDefinition ArtGalleryScreen::Definition() {
  engine::SceneDefinition d;
  d.name = kName;
  d.build = &ArtGalleryScreen::Build;
  // Drawing the pictures is the slow part: done before the swap when loaded in the background.
  d.preparation = {[] { Collect(); }};
  return d;
}

void ArtGalleryScreen::Build(engine::Scene&) {
  GalleryArt g = Collect();

  Object* root = Object::Create("ArtGallery");
  root->AddComponent<engine::Canvas>();
  root->rectTransform().Stretch();
  auto* background = root->AddComponent<engine::Image>();
  background->color = Color::Rgb8(22, 40, 34);
  background->raycastTarget = false;

  Caption(root, "Galeria de arte", {24, 8}, 800, 40);
  Caption(root, "Cartas e verso", {24, 62}, 600, 26);
  Grid("Cards", root, {24, 100}, 14, {78, 109}, 5, g.cards);
  Caption(root, "Mesa", {1210, 62}, 600, 26);
  SampleTable(root, g, {1210, 100}, {690, 388});

  Caption(root, "Parceiros (130)", {24, 452}, 800, 26);
  Grid("Portraits", root, {24, 490}, 33, {52, 52}, 4.5f, g.portraits);

  Caption(root, "Molduras", {24, 786}, 400, 26);
  Object* frames = Grid("Frames", root, {24, 824}, 3, {130, 130}, 12, g.frames);
  // Each frame around a partner, as the seats show them.
  const std::vector<Object*>& cells = frames->children();
  for (size_t i = 0; i < cells.size() && i < g.portraits.size(); ++i) {
    engine::Image* inside = Picture(cells[i], "Portrait", g.portraits[i * 40 + 3]);
    // The portrait is scaled to the frame's opening: the cell's 130 units times the window's share
    // of the whole frame.
    inside->transform().sizeDelta = Vec2{130, 130} * (float(FrameArt::kWindow) / float(FrameArt::kSize));
    inside->gameObject()->SetAsFirstSibling();
    // The frame draws over its portrait: move the frame's picture to a child drawn last.
    engine::Image* frame = cells[i]->GetComponent<engine::Image>();
    engine::Image* over = Picture(cells[i], "Frame", frame->sprite);
    over->transform().Stretch();
    // A parent draws before its children, so leaving this on would paint the frame a second time,
    // under the portrait.
    frame->SetEnabled(false);
  }
  Caption(root, "Patentes", {470, 786}, 400, 26);
  Grid("Badges", root, {470, 824}, 8, {58, 58}, 6, g.badges);
  Caption(root, "Sinais", {990, 786}, 300, 26);
  Grid("Signals", root, {990, 824}, 5, {76, 66}, 8, g.signals);
  Caption(root, "Ícones e pacotes", {990, 906}, 400, 26);
  Grid("Icons", root, {990, 944}, 7, {52, 52}, 8, g.icons);
  Caption(root, "Fotos dos bots", {1430, 786}, 400, 26);
  Grid("BotPhotos", root, {1430, 824}, 8, {54, 54}, 5, g.bots);
  Caption(root, "Mesas", {1430, 896}, 400, 26);
  Grid("Tables", root, {1430, 934}, 5, {86, 48}, 6, g.tables);
}

}  // namespace truco

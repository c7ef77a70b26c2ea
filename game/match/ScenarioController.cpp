/*
 * Turns fixed table layouts into scenery made of bare anchor points. MakeLayout computes the
 * coordinates once per layout; Build colours a stretched root with the felt and, through Place,
 * hangs an empty zero-sized object at each coordinate. Seat and card place numbers stay the same
 * from the layout's arrays to the component's vectors.
 */
#include "game/match/ScenarioController.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"

namespace truco {

namespace {

TableLayout MakeLayout(std::string name, engine::Color felt, float spread) {
  TableLayout l;
  l.name = std::move(name);
  l.felt = felt;
  // Seats on an ellipse around the table; cards halfway to the centre.
  const engine::Vec2 c{960, 540};
  // Unit directions from the centre, with y growing upwards: index 0 points down, 2 right, 4 up.
  // The order fixes the seat numbering, so it can't be rearranged freely.
  const std::array<engine::Vec2, 8> dir{{{0, -1}, {0.72f, -0.62f}, {1, 0}, {0.72f, 0.62f},
                                         {0, 1}, {-0.72f, 0.62f}, {-1, 0}, {-0.72f, -0.62f}}};
  for (int i = 0; i < 8; ++i) {
    // With spread 1, seat 2 lands at x = 960 + 820 = 1780; with 0.95 it moves in to 1739.
    l.seats[i] = {c.x + dir[i].x * 820 * spread, c.y + dir[i].y * 420 * spread};
    l.cardPlaces[i] = {c.x + dir[i].x * 300 * spread, c.y + dir[i].y * 170 * spread};
  }
  // Only the sideways offset follows the spread; the 40 upwards is fixed.
  l.deck = {c.x + 520 * spread, c.y + 40};
  l.manilha = {c.x + 600 * spread, c.y + 40};
  l.cardStart = l.deck;
  return l;
}

engine::Object* Place(engine::Object* parent, const std::string& name, engine::Vec2 at) {
  engine::Object* o = engine::Object::Create(name, parent);
  auto& rt = o->rectTransform();
  // Anchoring both corners at the parent's origin makes `at` count from there, as the layout
  // coordinates do.
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.anchoredPosition = at;
  rt.sizeDelta = {0, 0};
  return o;
}

}  // namespace

const std::vector<TableLayout>& TableLayout::All() {
  // Built on the first call and kept, so references into it stay valid.
  static const std::vector<TableLayout> layouts{
      MakeLayout("Layout0", engine::Color::Rgb8(22, 110, 52), 1.0f),
      MakeLayout("Layout1", engine::Color::Rgb8(24, 70, 130), 0.97f),
      MakeLayout("Layout2", engine::Color::Rgb8(120, 28, 36), 1.0f),
      MakeLayout("Layout3", engine::Color::Rgb8(70, 52, 110), 0.95f),
      MakeLayout("Layout4", engine::Color::Rgb8(96, 66, 34), 0.98f),
  };
  return layouts;
}

ScenarioController* ScenarioController::Build(const TableLayout& layout, engine::Object* parent) {
  engine::Object* root = engine::Object::Create(layout.name, parent);
  root->rectTransform().Stretch();
  root->AddComponent<engine::Image>()->color = layout.felt;
  auto* sc = root->AddComponent<ScenarioController>();
  engine::Object* seatsRoot = engine::Object::Create("seats", root);
  seatsRoot->rectTransform().Stretch();
  engine::Object* cardsRoot = engine::Object::Create("canvasCardsOnTable", root);
  cardsRoot->rectTransform().Stretch();
  for (int i = 0; i < 8; ++i) {
    // Pushing in loop order makes the vector index equal the seat place.
    sc->seats.push_back(Place(seatsRoot, std::to_string(i), layout.seats[i]));
    sc->canvasCardsOnTable.push_back(Place(cardsRoot, std::to_string(i), layout.cardPlaces[i]));
  }
  sc->canvasCardsOnTableTransform = Place(root, "canvasCardsOnTableTransform", layout.deck);
  sc->canvasManilhaOnTable = Place(root, "canvasManilhaOnTable", layout.manilha);
  sc->cardStartPos = Place(root, "cardStartPos", layout.cardStart);
  return sc;
}

}  // namespace truco

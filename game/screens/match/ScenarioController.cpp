/*
 * Turns a table layout into scene objects: a felt-coloured root stretched over its parent, holding
 * zero-sized marks at the layout's points. The match view then parents each seat to its mark and
 * picks card places from the same numbering.
 */
#include "game/screens/match/ScenarioController.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"

namespace truco {

namespace {

// Anchors to the parent's bottom-left corner, so layout points count from there.
engine::Object* Place(engine::Object* parent, const std::string& name, engine::Vec2 at) {
  engine::Object* o = engine::Object::Create(name, parent);
  auto& rt = o->rectTransform();
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.anchoredPosition = at;
  rt.sizeDelta = {0, 0};
  return o;
}

}  // namespace

ScenarioController* ScenarioController::Build(const TableLayout& layout, engine::Object* parent) {
  engine::Object* root = engine::Object::Create(layout.name, parent);
  root->rectTransform().Stretch();
  root->AddComponent<engine::Image>()->color = layout.felt;
  auto* sc = root->AddComponent<ScenarioController>();
  engine::Object* seatsRoot = engine::Object::Create("seats", root);
  seatsRoot->rectTransform().Stretch();
  engine::Object* cardsRoot = engine::Object::Create("canvasCardsOnTable", root);
  cardsRoot->rectTransform().Stretch();
  // Both lists grow together, so one index from TableLayout::SeatPlace fits either. All eight
  // places are made, however few play.
  for (int i = 0; i < 8; ++i) {
    sc->seats.push_back(Place(seatsRoot, std::to_string(i), layout.seats[i]));
    sc->canvasCardsOnTable.push_back(Place(cardsRoot, std::to_string(i), layout.cardPlaces[i]));
  }
  sc->canvasCardsOnTableTransform = Place(root, "canvasCardsOnTableTransform", layout.deck);
  sc->canvasManilhaOnTable = Place(root, "canvasManilhaOnTable", layout.manilha);
  sc->cardStartPos = Place(root, "cardStartPos", layout.cardStart);
  return sc;
}

}  // namespace truco

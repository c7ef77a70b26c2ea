#pragma once
// The scenery of the match screen built from one table layout: the felt,
// the eight seat places and eight card places, the deck pile, the turned
// card and the point where dealt and discarded cards start and end.

#include <vector>

#include "game/art/TableLayout.h"
#include "platform/engine/core/Component.h"

namespace engine {
class Object;
}

namespace truco {

class ScenarioController : public engine::Component {
 public:
  std::vector<engine::Object*> seats;               // by seat place
  std::vector<engine::Object*> canvasCardsOnTable;  // card places, by seat place
  engine::Object* canvasCardsOnTableTransform = nullptr;
  engine::Object* canvasManilhaOnTable = nullptr;
  engine::Object* cardStartPos = nullptr;

  // Builds the scenery of `layout` under `parent`, stretched over it.
  static ScenarioController* Build(const TableLayout& layout, engine::Object* parent);
};

}  // namespace truco

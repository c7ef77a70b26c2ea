#pragma once
// The anchors of one table layout: eight seat places and eight card places
// numbered around the table (0 at the bottom, counting towards the right, so
// 4 is at the top), the deck pile, the turned card and the point where dealt
// and discarded cards start and end. Layouts are data (TableLayout); the
// scenery object is built from one, and its art is drawn elsewhere.

#include <array>
#include <string>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {
class Object;
}

namespace truco {

struct TableLayout {
  std::string name;
  engine::Color felt;
  std::array<engine::Vec2, 8> seats;
  std::array<engine::Vec2, 8> cardPlaces;
  engine::Vec2 deck;     // the deck pile
  engine::Vec2 manilha;  // the turned card
  engine::Vec2 cardStart;

  // The layouts the match screen chooses from.
  static const std::vector<TableLayout>& All();
};

class ScenarioController : public engine::Component {
 public:
  std::vector<engine::Object*> seats;               // by seat place
  std::vector<engine::Object*> canvasCardsOnTable;  // card places, by seat place
  engine::Object* canvasCardsOnTableTransform = nullptr;
  engine::Object* canvasManilhaOnTable = nullptr;
  engine::Object* cardStartPos = nullptr;
  std::vector<engine::Object*> cardPositions;  // card places by player position - 1

  // Builds the scenery of `layout` under `parent`, stretched over it.
  static ScenarioController* Build(const TableLayout& layout, engine::Object* parent);
};

}  // namespace truco

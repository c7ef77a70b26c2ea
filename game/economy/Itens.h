#pragma once
// The catalog of the 130 partner characters, compiled in. Ids 1-100 are the
// general partners (ordinary bot opponents are drawn from them); 101-130 are
// the players of the offline cup's computer teams, two per team, and the
// content of the cup pack. Some cup players carry a bonus of 10 although
// their description reads "Sem bônus": the bonus is what counts.

#include "game/economy/ItemDef.h"

namespace truco {

class Itens {
 public:
  static constexpr int kCount = 130;

  // The definition of `idParceiro`, or the fallback record (id 0, named
  // "Error") for any id outside 1..130.
  static const ItemDef& GetPcoDefinition(int idParceiro);
  static const ItemDef& Fallback();
};

}  // namespace truco

#pragma once
// One partner character's fixed definition.

#include <string>

namespace truco {

struct ItemDef {
  int itemId = 0;       // partner id 1..130; 0 in the fallback record
  int rarity = 0;       // 0 Amador, 1 Profissional, 2 Mestre, 3 Lendário
  std::string name;     // shown under the portrait; a bot's nickname
  int gender = 1;       // 1 male, 2 female: picks the seat's voice
  std::string desc;     // "Sem bônus" or the bonus text, maybe after a flavour line
  int bonus = 0;        // coins added to a won offline or cup match

  friend bool operator==(const ItemDef&, const ItemDef&) = default;
};

}  // namespace truco

#pragma once
// Names of the bots that fill an online table, Brazilian first and last
// names never repeated on one table.

#include <set>
#include <string>

#include "game/online/SharedRandom.h"

namespace truco {

class HumanBotNames {
 public:
  // "Gustavo Alves"; `used` remembers the first and last names taken.
  static std::string Pick(SharedRandom& random, std::set<std::string>& used);
};

}  // namespace truco

/*
 * Builds a bot's name from two fixed lists with the caller's generator and set of taken names.
 * Nothing is kept here, so equal generators and equal sets give equal names.
 */
#include "game/online/HumanBotNames.h"

#include <array>

namespace truco {

namespace {

constexpr std::array<const char*, 17> kFirst = {"Gustavo", "Heitor", "Davi",    "Rodrigo", "Leonardo", "Daniel",
                                                "Nicolas", "Renan",  "Ruan",    "Laura",   "Alice",    "Sofia",
                                                "Manuela", "Lorena", "Valquiria", "Marcela", "Wanda"};
constexpr std::array<const char*, 12> kLast = {"Alves", "Souza",    "Santos",   "Oliveira",  "Lima",     "Pereira",
                                               "Ferreira", "Costa", "Almeida", "Nascimento", "Carvalho", "Ribeiro"};

template <size_t N>
std::string Draw(const std::array<const char*, N>& names, SharedRandom& random, std::set<std::string>& used) {
  std::string name = names[size_t(random.Range(0, int(N)))];
  // After 64 redraws a taken name is accepted, so the loop ends even when the whole list is used.
  for (int tries = 0; used.count(name) && tries < 64; ++tries) name = names[size_t(random.Range(0, int(N)))];
  used.insert(name);
  return name;
}

}  // namespace

std::string HumanBotNames::Pick(SharedRandom& random, std::set<std::string>& used) {
  // A separate statement fixes the draw order, first name before last; inside one expression C++
  // would leave it open.
  const std::string first = Draw(kFirst, random, used);
  return first + " " + Draw(kLast, random, used);
}

}  // namespace truco

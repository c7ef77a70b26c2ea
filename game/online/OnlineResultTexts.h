#pragma once
// What the end of an online match says, the same wherever it shows (the
// lobby's end panel, the match screen's): won or lost, the pot the backend
// paid or the stakes it gave back, the coins before and after.

#include <string>

namespace truco {

class OnlineGameController;

class OnlineResultTexts {
 public:
  // The local seat's team won the table's match.
  static bool Won(const OnlineGameController& road);
  static std::string Title(bool won);
  // Once settled: "Pote: 400 moedas" or the stakes given back; before, the
  // wait for it; a road that failed, why.
  static std::string Pot(const OnlineGameController& road);
  // "Moedas: 1.000 -> 1.200"; empty until the backend said.
  static std::string Coins(const OnlineGameController& road);
  // The lobby button, on both end panels.
  static constexpr const char* kLobby = "Voltar ao lobby";
};

}  // namespace truco

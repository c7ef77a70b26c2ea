#pragma once
// What a bot sees of the table when it decides: a plain snapshot the seat
// builds from the match state (PlayerBehaviour::MakeBotView). The bot rules
// (BotRules) read nothing else, so a decision is a pure function of this
// struct and can be replayed, tabled in tests and benchmarked.

#include <array>

namespace truco {

struct BotView {
  // The bot's hand: card strengths (Card::value) in the seat's hand order,
  // cardCount of them. The rules sort them (stably) themselves; the card they
  // choose is returned as an index into this order.
  std::array<int, 3> cards{};
  int cardCount = 0;

  int seatNumber = 2;   // 1-based; odd seats are team 1
  int qntPlayers = 1;   // players per team: 1, 2 or 3
  int modalidade = 1;   // 1, 2 Paulista; 3 Mineiro

  // The trick: the winning record's strength and team (W, TW; 0 = nobody
  // yet or tied), cards already played (R) and the seat on turn.
  int cardWinningValue = 0;
  int cardWinningTeam = 0;
  int rodada = 0;
  int jogadorDaVez = 0;

  // The hand: finished tricks (S, 0..3) and the first trick's result (F0:
  // its team, 0 tied; read only when S > 0).
  int tricksDone = 0;
  int firstTrickTeam = 0;

  // The bet.
  int trucoId = 0;
  int trucoTeam = 0;
  int time01Point = 0;
  int time02Point = 0;

  // The seat's decision state.
  int podeTrucar = 0;  // 0 not considered, 1 call pending, 2 declined
  bool trucoChecado = false;
  bool botAgressivo = false;

  // 0..99, drawn per decision: online the master's currentRandomBotTrucoNumber,
  // offline a fresh draw from the seat's seeded source.
  int trucoRandom = 0;
  // The seat's team has a person, who decides its calls; -1: team 1 has (offline).
  int humanTeam = -1;

  int team() const { return seatNumber % 2 == 1 ? 1 : 2; }
  int seats() const { return qntPlayers * 2; }
  bool HumanTeam() const { return humanTeam < 0 ? team() == 1 : humanTeam != 0; }
};

}  // namespace truco

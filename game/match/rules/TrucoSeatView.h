#pragma once
// What one seat may know of a match, built from the state
// (TrucoState::MakeSeatView): its own hand, how many cards the others hold,
// the cards on the table and those played earlier in the hand (a card
// another seat played face down shows no face), the turned card, the scores
// and the bet, and its team's hands while the team decides its special hand
// (they are shown to the members then). The bots' and the automatic local
// player's choices read this and nothing else, so an online client builds
// its seats' decisions from it and a search samples the hidden cards from
// it. (The match screen's seat display is another class, SeatView.)

#include <array>
#include <cstdint>

#include "game/match/rules/BotView.h"
#include "game/match/rules/Card.h"
#include "game/match/rules/MatchConfig.h"
#include "game/match/rules/TrucoAction.h"

namespace truco {

enum class TrucoPhase : std::uint8_t;
bool ScoreAllowsTruco(int modalidade, int time01Point, int time02Point);

// The call and cover rules read only what every seat sees, so the state
// and a seat's view ask them alike (both name the fields the same way).
template <class Table>
bool CallAllowed(const Table& t, int seat);
template <class Table>
bool CoverAllowed(const Table& t, int seat) {
  return t.phase == Table::kPlayPhase && t.config.IsHuman(seat) && t.jogadorDaVez == seat &&
         !(seat % 2 == 1 ? t.time01cobriu : t.time02cobriu) && t.rodadasCount >= 1;
}

struct TrucoSeatView {
  static constexpr TrucoPhase kPlayPhase = TrucoPhase(2);
  int seat = 1;
  MatchConfig config;
  TrucoPhase phase{};
  int handNumber = 0, jogadorComecou = 0, jogadorDaVez = 1, rodada = 0;
  std::array<std::int8_t, 3> vencedoresRodada{};
  std::int8_t rodadasCount = 0;
  std::array<std::int8_t, 5> vencedoresJogos{};
  std::int8_t jogosCount = 0;
  int time01Point = 0, time02Point = 0, tentoPartida = 1, timeVencedor = -1;
  int trucoId = 0, trucoTeam = 0, teamOnze = 0, proposer = 0;
  Card manilhaGame;
  Card cardWinning;
  bool time01cobriu = false, time02cobriu = false;
  // This trick's cards in play order; another seat's covered card has no face.
  std::array<Card, kMaxSeats> table{};
  std::array<bool, kMaxSeats> tableCovered{};
  std::int8_t tableCount = 0;
  // Every card played in this hand so far, masked the same way.
  std::array<Card, 3 * kMaxSeats> played{};
  std::array<bool, 3 * kMaxSeats> playedCovered{};
  std::int8_t playedCount = 0;
  // The seat's own hand, in dealt order, and every seat's card count.
  std::array<Card, 3> hand{};
  std::int8_t handCount = 0;
  std::array<std::int8_t, kMaxSeats> cardCounts{};
  // The team's hands while it decides its special hand (by seat index).
  std::array<std::array<Card, 3>, kMaxSeats> shownHands{};
  std::array<bool, kMaxSeats> handShown{};
  // The seat's own state.
  bool trucoChecado = false, botAgressivo = false;
  int pedidoTruco = -1, decide11Hand = -1;

  int team() const { return seat % 2 == 1 ? 1 : 2; }
  int FinishedTricks() const { return rodadasCount; }
  // The own card with this idCard, or nullptr.
  const Card* HandCard(int idCard) const;
  // The seat may call now (its turn, the score, the alternation, the level).
  bool CanCallTruco() const;
  // The seat may play face down now (seat 1, second trick on, once a trick).
  bool CanCover() const;
  // Cards of 12 or more in the shown hands of the seat's team.
  int GoodCardsOfTeam() const;
  // The bot rules' snapshot; `trucoRandom` is the decision's draw.
  BotView ToBotView(int trucoRandom = 0) const;
};

template <class Table>
bool CallAllowed(const Table& t, int seat) {
  return t.phase == Table::kPlayPhase && seat == t.jogadorDaVez && t.timeVencedor == -1 &&
         ScoreAllowsTruco(t.config.modalidade, t.time01Point, t.time02Point) && t.trucoTeam != (seat % 2 == 1 ? 1 : 2) &&
         t.trucoId <= 3;
}

}  // namespace truco

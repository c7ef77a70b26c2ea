#pragma once
// The bots' decisions as pure functions of a BotView: which card to play,
// when to consider truco (and with what chance), whether the call goes
// ahead, how to answer a call, whether to play the special hand and which
// bots of a team play aggressively this hand. The rule lists are ordered and
// the order matters; the first matching rule decides.
//
// Nothing here logs or touches the match. The seat acts on the result and
// writes the diagnostic lines: "CallArtificalInteligence player=..." at the
// turn's start, TeamTableLogLines() before a team-table card choice, and
// "FinsihTrucoCheck" after every truco check (TurnDecision::trucoChecked).
// `rule` names the rule that fired, for logs and tests.
//
// Usage by the seat, per turn (podeTrucar reset to 0 at the turn's start):
//   TurnDecision d = BotRules::DecideTurn(MakeBotView());
//   podeTrucar = d.podeTrucar; trucoChecado = d.trucoChecado;
//   d.kind == CallTruco -> BotTruco(); else UseCard(pCards[d.card], true).
// trucoChecado stays set until the seat plays its card (the seat clears it).
// DecideTurn is ChooseCard + CheckCanTrucar + the declined re-run; the seat
// may also drive those steps itself. Thread-free: any thread may call these.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/match/rules/BotView.h"

namespace truco {

// One step of the card choice: play a card, or consider truco with a chance
// (0..100: the call goes ahead when the decision's random number <= chance).
struct CardChoice {
  enum Kind : std::uint8_t { Play, TrucoCheck };
  Kind kind = Play;
  // Play: index into BotView::cards (hand order); -1 for an empty hand. A
  // rule that names a card the hand no longer holds plays the strongest held.
  int card = 0;
  int chance = 0;  // TrucoCheck
  const char* rule = "";
};

// A whole turn's outcome.
struct TurnDecision {
  enum Kind : std::uint8_t { PlayCard, CallTruco };
  Kind kind = PlayCard;
  int card = 0;              // PlayCard: index into BotView::cards
  bool trucoChecked = false;  // a truco check ran (log "FinsihTrucoCheck")
  int chance = -1;           // chance of that check, -1 when none ran
  int podeTrucar = 0;        // the seat's value after the turn: 1 called, 2 declined
  bool trucoChecado = false;  // the seat's value after the turn
  const char* rule = "";     // rule that chose the card or the check
};

// Per seat index, for the aggressiveness of a hand.
struct SeatCards {
  std::array<int, 3> cards{};  // strengths
  int cardCount = 0;
  bool botAgressivo = false;  // the seat's flag before the hand's evaluation
};

class BotRules {
 public:
  // --- the card choice ---------------------------------------------------
  static CardChoice ChooseCard(const BotView& view);
  static CardChoice InteligenciaArtificial1x1(const BotView& view);
  static CardChoice InteligenciaArtificial2x2(const BotView& view);
  static TurnDecision DecideTurn(const BotView& view);

  // The truco decision: whether a call with `chance` goes ahead.
  static bool CheckCanTrucar(const BotView& view, int chance);

  // Answer to a rival's call: 1 accept, 0 run (a bot never raises).
  static int CheckPedidoTruco(const BotView& view);

  // The special hand: play it? A team with a human always plays (the human
  // decides); otherwise the team must hold at least one card >= 12 per member.
  static bool BotAnswerDecide11Hand(bool hasHumanInTeam, int goodCardsCountFromMyTeam, int qntPlayers);
  // Sum of CheckGreatCards(1) over the seats of `team` (seat index i is seat
  // number i + 1).
  static int GetGoodCardsCountFromMyTeam(std::span<const SeatCards> seats, int team);

  // Aggressiveness for the hand, per seat index (a 6-seat middle partner
  // may keep its previous flag); `jogadorComecou` is the seat index leading
  // the hand. The seat logs "CheckBotsCards".
  static std::vector<bool> CheckBotsCards(std::span<const SeatCards> seats, int jogadorComecou);
  // The same without allocating, for up to six seats (the state's hot path).
  static std::array<bool, 6> Aggressiveness(std::span<const SeatCards> seats, int jogadorComecou);

  // --- auxiliary checks ----------------------------------------------------
  static int CheckPlayerAction(const BotView& view);
  static bool CanWin(const BotView& view);
  static bool CanKillCardWinning(const BotView& view);
  static bool CanBeLastRound(const BotView& view);
  // The bot still has a card to play in this trick (it is on turn or among
  // the seats after it that have not played).
  static bool NeedDropCard(const BotView& view);
  static bool CheckCardOnTable(const BotView& view);
  static int MyBestCard(const BotView& view);
  static int CheckGreatCards(std::span<const int> cards, int plus);
  static bool ScoreAllowsTruco(const BotView& view);

  // "Bot pAction=", "Bot rodada=", "Bot botAgressivo=" lines for the log.
  static std::vector<std::string> TeamTableLogLines(const BotView& view);
};

}  // namespace truco

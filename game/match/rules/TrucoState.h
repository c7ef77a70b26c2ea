#pragma once
// A whole match as one plain value: every field as the rules name it, an
// explicit phase, the seat to act, its legal actions and Apply, which checks
// an action, changes the state and returns what happened. Chance comes in
// from outside: the deal's ordering is an action, and the one draw a rule
// makes inside Apply (whether a bot covers a losing card) is taken from the
// RandomSource the caller passes. So the same actions and the same source
// give the same events everywhere: the client's controller, the simulator,
// every client of an online table, a replay and the search's playouts.
//
// A copy is a clone; == compares every field; ToText/FromText round-trip.
// Apply never allocates. Thread-free: one state per thread.
//
// Seat numbers are 1-based (seat 1 is the local player, the one human
// offline); odd seats are team 1. The special hand is the hand of eleven
// (ten in Mineiro).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/match/rules/BotView.h"
#include "game/match/rules/Card.h"
#include "game/match/rules/MatchConfig.h"
#include "game/match/rules/RandomSource.h"
#include "game/match/rules/TrucoAction.h"
#include "game/match/rules/TrucoSeatView.h"

namespace truco {

enum class TrucoPhase : std::uint8_t {
  Deal,            // before the first hand: chance deals
  SpecialHand,     // the team at the threshold decides whether to play
  Play,            // the seat on turn plays a card or calls
  TrucoAnswer,     // the other team answers a call
  ProposalAnswer,  // the human answers its bot partner's proposal to call
  HandOver,        // a hand was scored: chance deals the next
  MatchOver,
};

// One seat as the rules see it.
struct TrucoSeat {
  std::array<Card, 3> pCards{};  // the hand, in dealt order
  std::int8_t cardCount = 0;
  std::int8_t pedidoTruco = -1;   // answer to the open call: -1 none, 0 run, 1 accept, 2 raise
  std::int8_t decide11Hand = -1;  // special hand: -1 undecided, 0 refuse, 1 play
  bool trucoChecado = false;      // called or proposed in this turn
  bool botAgressivo = false;      // plays aggressively this trick (the bot rules' flag)
  bool operator==(const TrucoSeat&) const = default;
};

class TrucoState {
 public:
  static constexpr TrucoPhase kPlayPhase = TrucoPhase::Play;
  TrucoState() = default;
  // A match about to be dealt; `config` must be Valid().
  explicit TrucoState(const MatchConfig& config);

  // --- the match, named as the rules name it --------------------------------
  MatchConfig config;
  TrucoPhase phase = TrucoPhase::Deal;
  int handNumber = 0;      // hands dealt so far in the match
  int jogadorComecou = 0;  // seat index that led the hand (the next hand's leader follows it)
  int jogadorDaVez = 1;    // seat number on turn
  int rodada = 0;          // cards played in the current trick
  std::array<std::int8_t, 3> vencedoresRodada{};  // finished tricks: team, 0 tied
  std::int8_t rodadasCount = 0;
  std::array<std::int8_t, 5> vencedoresJogos{};  // finished games: winning team
  std::int8_t jogosCount = 0;
  int time01Point = 0;
  int time02Point = 0;
  int tentoPartida = 1;   // what the hand is worth now
  int timeVencedor = -1;  // the hand's winner once decided: 0 nobody, 1, 2
  int trucoId = 0;        // accepted truco level 0..4 (4 is twelve points)
  int trucoTeam = 0;      // team of the last call, 0 none
  int teamOnze = 0;       // the team deciding the special hand, 0 none
  int proposer = 0;       // seat whose proposal awaits the human, 0 none
  Card manilhaGame;       // the turned card (vira)
  DeckOrdering lastUsedDeckOrdering;  // the ordering of the last deal
  Card cardWinning;       // the trick's winning record; teamWinning 0 when tied
  bool time01cobriu = false, time02cobriu = false;  // a team covered in this trick
  std::array<Card, kMaxSeats> listCardsOnTableCard{};  // this trick's cards, in play order
  std::array<bool, kMaxSeats> coveredOnTable{};
  std::int8_t tableCount = 0;
  std::array<Card, 3 * kMaxSeats> cardsPlayedInHand{};  // every card of the hand, in play order
  std::array<bool, 3 * kMaxSeats> coveredInHand{};
  std::int8_t playedInHandCount = 0;
  std::array<TrucoSeat, kMaxSeats> seats{};  // by seat index
  int matchWinner = 0;

  // --- turn and actions ------------------------------------------------------
  int SeatCount() const { return config.Seats(); }
  static int TeamOf(int seatNumber) { return seatNumber % 2 == 1 ? 1 : 2; }
  int FinishedTricks() const { return rodadasCount; }
  bool IsOver() const { return phase == TrucoPhase::MatchOver; }
  // Chance (kChanceSeat) deals in Deal and HandOver; -1 when the match is over.
  int CurrentSeat() const;
  // Every action `seat` may take now (none for chance: any valid ordering).
  TrucoActions LegalActions(int seat) const;
  bool IsLegal(const TrucoAction& action) const;
  // Applies a legal action; an illegal one is refused (events.error) and
  // changes nothing. `random` serves the rules' draws (the covers).
  TrucoEvents Apply(const TrucoAction& action, RandomSource& random);

  // Offline the human's bot partners propose a call instead of calling.
  bool IsHumanPartner(int seatNumber) const { return config.IsHumanPartner(seatNumber); }
  // Calls are allowed for `seat` now (its turn, the score, the alternation, the level).
  bool CanCallTruco(int seat) const;
  // Seat 1 may play its card face down (second trick on, once per team and trick).
  bool CanCover(int seat) const;

  // The bots' aggressiveness for the hands held now, by seat index (a seat
  // may keep the flag it has); Apply sets it when a hand starts and at every trick.
  std::array<bool, kMaxSeats> AggressivenessNow() const;

  // --- what a seat may know ----------------------------------------------------
  TrucoSeatView MakeSeatView(int seat) const;
  // The bot rules' snapshot for `seat`, through its view; `trucoRandom` is
  // the decision's draw.
  BotView MakeBotView(int seat, int trucoRandom = 0) const { return MakeSeatView(seat).ToBotView(trucoRandom); }

  // --- value ---------------------------------------------------------------------
  bool operator==(const TrucoState&) const = default;
  std::string ToText() const;
  static std::optional<TrucoState> FromText(const std::string& text);

  // The card `seat` holds with this idCard, or nullptr.
  const Card* HandCard(int seat, int idCard) const;
  // The natural-order deck with `ordering` applied; false (and nothing
  // written) when the ordering does not fit the variant's deck.
  static bool OrderedDeck(int modalidade, const DeckOrdering& ordering, std::array<Card, kMaxDeckSize>& out);
  // The ordering is one of the variant's deck (its size, every entry inside it).
  static bool FitsDeck(int modalidade, const DeckOrdering& ordering);

 private:
  TrucoSeat& SeatAt(int seatNumber) { return seats[seatNumber - 1]; }
  const TrucoSeat& SeatAt(int seatNumber) const { return seats[seatNumber - 1]; }
  void DealCards(const DeckOrdering& ordering, TrucoEvents& events);
  void StartGame(TrucoEvents& events);
  void UpdateAggressiveness(TrucoEvents& events);
  void PlayCard(const TrucoAction& action, RandomSource& random, TrucoEvents& events);
  bool CoverDraw(const Card& card, bool cobrirCarta, RandomSource& random, TrucoEvents& events);
  void EndTrick(TrucoEvents& events);
  void ScoreHand(TrucoEvents& events);
  void Call(int seat, TrucoEvents& events);
  void OpenAnswers();
  void ResolveAnswers(TrucoEvents& events);
  void DecideSpecial(const TrucoAction& action, TrucoEvents& events);
  int FirstUnanswered() const;
  template <class F>
  bool ForEachLegal(int seat, F&& f) const;
  int FirstUndecided() const;
};

}  // namespace truco

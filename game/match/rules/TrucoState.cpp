/*
 * Runs a match as a state machine: Apply tests an action with IsLegal, dispatches on its kind, and
 * the private steps change fields and append events in the order things happen. A deal goes
 * through StartGame into play, or waits first for the special-hand decision. PlayCard closes a
 * trick through EndTrick once each seat has played. A decided trick sequence, a run from a call
 * and a refused special hand all end in ScoreHand, which expects timeVencedor and tentoPartida to
 * be set already. MakeSeatView reads the same fields and hides what a seat may not see.
 */
#include "game/match/rules/TrucoState.h"

#include <algorithm>

#include "game/match/rules/BotRules.h"
#include "game/match/rules/CardStrength.h"
#include "game/match/rules/MatchRules.h"

namespace truco {

namespace {

// Natural order of each variant's deck (suit-major), built once.
struct NaturalDeck {
  std::array<Card, kMaxDeckSize> cards{};
  // Cards in use; the entries from here to kMaxDeckSize stay default.
  int size = 0;
};

const NaturalDeck& Natural(int modalidade) {
  // Filled on first use and read-only afterwards, so states on several threads can share it.
  static const std::array<NaturalDeck, 4> decks = [] {
    std::array<NaturalDeck, 4> out{};
    for (int m = PAULISTA_SUJO; m <= MINEIRO; ++m) {
      NaturalDeck& d = out[m];
      for (int suit = OUROS; suit <= PAUS; ++suit)
        for (int number = QUATRO; number <= TRES; ++number) {
          // PAULISTA_LIMPO keeps DAMA and above; the other variants drop just OITO through DEZ.
          const bool inDeck = m == PAULISTA_LIMPO ? number >= DAMA : (number < OITO || number > DEZ);
          if (!inDeck) continue;
          Card c;
          c.Number = ValorDaCartaEnum(number);
          c.Suit = NaipeEnum(suit);
          c.value = number;
          d.cards[d.size++] = c;
        }
    }
    return out;
  }();
  // An invalid modalidade falls back to slot 0 to keep the index in range; FitsDeck rejects any
  // slot whose size is 0.
  return decks[MatchConfig::ValidModalidade(modalidade) ? modalidade : 0];
}

TrucoEvents Refused(const char* why) {
  TrucoEvents e;
  e.error = why;
  return e;
}

}  // namespace

// Sets the base value already here, so the state is right before the first deal; DealCards sets it
// again for each hand.
TrucoState::TrucoState(const MatchConfig& c) : config(c) { tentoPartida = BaseHandValue(c.modalidade); }

bool TrucoState::FitsDeck(int modalidade, const DeckOrdering& ordering) {
  const int n = Natural(modalidade).size;
  if (n == 0 || ordering.size != n) return false;
  for (int i = 0; i < n; ++i)
    if (ordering.order[i] >= n) return false;
  return true;
}

// The ordering is a list of swaps, not of final positions, so repeated entries still give a full
// deck without lost or doubled cards. With cards A B C and order 2, 2, 2, the first swap gives C B
// A, the second C A B, and the third changes nothing.
bool TrucoState::OrderedDeck(int modalidade, const DeckOrdering& ordering, std::array<Card, kMaxDeckSize>& out) {
  if (!FitsDeck(modalidade, ordering)) return false;
  const NaturalDeck& natural = Natural(modalidade);
  const int n = natural.size;
  out = natural.cards;
  for (int i = 0; i < n; ++i) std::swap(out[i], out[ordering.order[i]]);
  return true;
}

// The idCard is just the dealt position 0 to 2 and repeats across seats, so it identifies a card
// only together with the seat. Cards already played are no longer found.
const Card* TrucoState::HandCard(int seat, int idCard) const {
  if (seat < 1 || seat > SeatCount()) return nullptr;
  const TrucoSeat& s = SeatAt(seat);
  for (int i = 0; i < s.cardCount; ++i)
    if (s.pCards[i].idCard == idCard) return &s.pCards[i];
  return nullptr;
}

// While a team decides or answers, several seats may be pending and this names the lowest-numbered
// one. ForEachLegal accepts any pending member, so their answers may arrive in another order.
int TrucoState::CurrentSeat() const {
  switch (phase) {
    case TrucoPhase::Deal:
    case TrucoPhase::HandOver: return kChanceSeat;
    case TrucoPhase::SpecialHand: return FirstUndecided();
    case TrucoPhase::Play: return jogadorDaVez;
    case TrucoPhase::TrucoAnswer: return FirstUnanswered();
    case TrucoPhase::ProposalAnswer: return 1;
    case TrucoPhase::MatchOver: return -1;
  }
  return -1;
}

// Returns -1 once the whole team has decided, which is DecideSpecial's signal to settle the
// result.
int TrucoState::FirstUndecided() const {
  for (int s = 1; s <= SeatCount(); ++s)
    if (TeamOf(s) == teamOnze && SeatAt(s).decide11Hand < 0) return s;
  return -1;
}

// The answering team is derived from trucoTeam, so after a raise swaps trucoTeam the same loop
// walks the team that called before. The result has meaning only while a call is open.
int TrucoState::FirstUnanswered() const {
  const int team = trucoTeam == 1 ? 2 : 1;
  for (int s = 1; s <= SeatCount(); ++s)
    if (TeamOf(s) == team && SeatAt(s).pedidoTruco < 0) return s;
  return -1;
}

bool TrucoState::CanCallTruco(int seat) const { return CallAllowed(*this, seat); }

bool TrucoState::CanCover(int seat) const { return CoverAllowed(*this, seat); }

// One list of what is legal, walked by LegalActions (to list it) and by
// IsLegal (to find one action, without building the list on Apply's path).
template <class F>
bool TrucoState::ForEachLegal(int seat, F&& f) const {
  using A = TrucoAction;
  // The visitor f returns true to stop the walk, and that true is passed on to the caller; false
  // means the list was exhausted.
  switch (phase) {
    case TrucoPhase::Play: {
      // This also guards SeatAt below: a chance seat or an out-of-range number never equals the
      // seat on turn.
      if (seat != jogadorDaVez) return false;
      const TrucoSeat& s = SeatAt(seat);
      for (int i = 0; i < s.cardCount; ++i)
        if (f(A::PlayCard, s.pCards[i].idCard, false)) return true;
      // A covered play is a separate action with the same idCard, so each card may be listed
      // twice.
      if (CanCover(seat))
        for (int i = 0; i < s.cardCount; ++i)
          if (f(A::PlayCard, s.pCards[i].idCard, true)) return true;
      if (CanCallTruco(seat)) return f(IsHumanPartner(seat) ? A::ProposeTruco : A::CallTruco, 0, false);
      return false;
    }
    case TrucoPhase::TrucoAnswer:
      // The range test must come first, because SeatAt indexes without checking. A seat that has
      // answered has no further action until OpenAnswers resets it.
      if (seat < 1 || seat > SeatCount() || TeamOf(seat) == trucoTeam || SeatAt(seat).pedidoTruco >= 0) return false;
      // A raise accepts one level and asks for the next, so it needs room for both. At trucoId 2 a
      // raise makes it 3 and reopens the question; at 3 an acceptance reaches 4, the top, and no
      // raise is offered.
      return f(A::AnswerTruco, 0, false) || f(A::AnswerTruco, 1, false) || (trucoId < 3 && f(A::AnswerTruco, 2, false));
    case TrucoPhase::ProposalAnswer:
      return seat == 1 && (f(A::AnswerProposal, 1, false) || f(A::AnswerProposal, 0, false));
    case TrucoPhase::SpecialHand:
      if (seat < 1 || seat > SeatCount() || TeamOf(seat) != teamOnze || SeatAt(seat).decide11Hand >= 0) return false;
      return f(A::DecideSpecialHand, 1, false) || f(A::DecideSpecialHand, 0, false);
    default:
      return false;
  }
}

TrucoActions TrucoState::LegalActions(int seat) const {
  TrucoActions out;
  // Returning false keeps the walk going, so every legal action is collected.
  ForEachLegal(seat, [&](TrucoAction::Kind kind, int cardOrAnswer, bool covered) {
    out.Add(TrucoAction::Make(kind, seat, cardOrAnswer, covered));
    return false;
  });
  return out;
}

bool TrucoState::IsLegal(const TrucoAction& a) const {
  if (a.kind == TrucoAction::Deal)
    return (phase == TrucoPhase::Deal || phase == TrucoPhase::HandOver) && a.seat == kChanceSeat &&
           FitsDeck(config.modalidade, a.ordering);
  // Signals change nothing, so they are not among the legal actions a search
  // walks; the seat on turn may send one whenever it plays.
  if (a.kind == TrucoAction::Signal)
    return phase == TrucoPhase::Play && a.seat == jogadorDaVez && a.answer >= 1 && a.answer <= 9;
  // CallTruco and ProposeTruco are listed with 0, so such an action must carry answer 0 to match.
  // For a card, the covered flag must match as well as the idCard.
  return ForEachLegal(a.seat, [&](TrucoAction::Kind kind, int cardOrAnswer, bool covered) {
    if (kind != a.kind) return false;
    return kind == TrucoAction::PlayCard ? cardOrAnswer == a.card && covered == a.covered : cardOrAnswer == a.answer;
  });
}

TrucoEvents TrucoState::Apply(const TrucoAction& a, RandomSource& random) {
  // This is the gate for everything below: the steps index seats and search hands without checks
  // of their own, and nothing has changed yet when an action is refused.
  if (!IsLegal(a)) return Refused(a.kind == TrucoAction::Deal ? "not a valid deal now" : "not a legal action now");
  TrucoEvents events;
  switch (a.kind) {
    case TrucoAction::Deal: DealCards(a.ordering, events); break;
    case TrucoAction::PlayCard: PlayCard(a, random, events); break;
    case TrucoAction::CallTruco: Call(a.seat, events); break;
    case TrucoAction::ProposeTruco:
      // jogadorDaVez stays on the partner, so whatever seat 1 answers, the turn comes back to the
      // right seat.
      proposer = a.seat;
      SeatAt(a.seat).trucoChecado = true;
      phase = TrucoPhase::ProposalAnswer;
      events.Add(TrucoEvent::Proposed).seat = a.seat;
      break;
    case TrucoAction::AnswerProposal: {
      const int partner = proposer;
      proposer = 0;
      // Play must be restored before Call, which moves the phase on to TrucoAnswer. After a no,
      // the partner simply carries on with its turn.
      phase = TrucoPhase::Play;
      TrucoEvent& e = events.Add(TrucoEvent::ProposalAnswered);
      e.seat = a.seat;
      e.play = a.answer == 1;
      if (a.answer == 1) Call(partner, events);
      break;
    }
    case TrucoAction::Signal: {
      TrucoEvent& e = events.Add(TrucoEvent::Signaled);
      e.seat = a.seat;
      e.value = a.answer;
      break;
    }
    case TrucoAction::AnswerTruco:
      SeatAt(a.seat).pedidoTruco = a.answer;
      // Answers are stored until the last one arrives. In a team of two, the first answer changes
      // nothing but that seat's pedidoTruco.
      if (FirstUnanswered() < 0) ResolveAnswers(events);
      break;
    case TrucoAction::DecideSpecialHand: DecideSpecial(a, events); break;
  }
  return events;
}

// --- the deal -------------------------------------------------------------------

void TrucoState::DealCards(const DeckOrdering& ordering, TrucoEvents& events) {
  std::array<Card, kMaxDeckSize> deck;
  // The result can be ignored because IsLegal has already run FitsDeck on this ordering.
  OrderedDeck(config.modalidade, ordering, deck);
  // The cover flags are not reset here and may still be set from the last hand. Covering needs a
  // finished trick, and EndTrick clears them when it moves on to the next one. jogadorComecou is
  // also kept, since StartGame advances from it.
  cardWinning = Card{};
  rodadasCount = 0;
  vencedoresRodada = {};
  tentoPartida = BaseHandValue(config.modalidade);
  trucoId = 0;
  trucoTeam = 0;
  rodada = 0;
  timeVencedor = -1;
  teamOnze = 0;
  proposer = 0;
  tableCount = 0;
  playedInHandCount = 0;
  handNumber++;
  const int n = SeatCount();
  // The turned card must be known before the loop below, because CardStrength depends on it.
  manilhaGame = deck[0];
  lastUsedDeckOrdering = ordering;
  for (int s = 0; s < n; ++s) {
    seats[s].cardCount = 0;
    seats[s].pedidoTruco = -1;
    seats[s].decide11Hand = -1;
  }
  for (int pass = 0; pass < 3; ++pass)
    for (int p = 0; p < n; ++p) {
      // Cards go round the table one per seat, after the turned card at index 0. With four seats,
      // the second card (pass 1) of seat 3 (p 2) is deck[1 + 4 + 2], that is deck[7].
      Card card = deck[1 + pass * n + p];
      // The idCard keeps naming the same card when PlayCard later shifts the hand.
      card.idCard = pass;
      card.idPlayer = p + 1;
      card.teamWinning = TeamOf(p + 1);
      card.value = CardStrength(card, manilhaGame, config.modalidade);
      seats[p].pCards[seats[p].cardCount++] = card;
    }
  events.Add(TrucoEvent::Dealt).hand = std::int8_t(handNumber);
  const bool team1 = MeetsSpecialHandThreshold(time01Point, config.modalidade);
  const bool team2 = MeetsSpecialHandThreshold(time02Point, config.modalidade);
  if (team1 != team2) {
    // Both at the threshold: the hand is played at its base value, without calls.
    teamOnze = team1 ? 1 : 2;
    events.Add(TrucoEvent::SpecialOffered).team = std::int8_t(teamOnze);
    // StartGame is left to DecideSpecial, so the lead has not moved if the team refuses.
    phase = TrucoPhase::SpecialHand;
    return;
  }
  StartGame(events);
}

void TrucoState::StartGame(TrucoEvents& events) {
  cardWinning = Card{};
  // The lead is kept as a 0-based index while the turn is a seat number. From the initial 0 the
  // first hand's lead becomes index 1, so seat 2 plays first; with four seats, index 3 wraps to 0
  // and seat 1 leads.
  jogadorComecou = jogadorComecou >= SeatCount() - 1 ? 0 : jogadorComecou + 1;
  jogadorDaVez = jogadorComecou + 1;
  // Must follow the new lead, which the aggressiveness rule takes as input.
  UpdateAggressiveness(events);
  phase = TrucoPhase::Play;
}

std::array<bool, kMaxSeats> TrucoState::AggressivenessNow() const {
  const int n = SeatCount();
  std::array<SeatCards, kMaxSeats> hands{};
  for (int i = 0; i < n; ++i) {
    hands[i].cardCount = seats[i].cardCount;
    for (int k = 0; k < seats[i].cardCount; ++k) hands[i].cards[k] = seats[i].pCards[k].value;
    hands[i].botAgressivo = seats[i].botAgressivo;
  }
  // The span stops at the seats in play, so the unused entries of the fixed array never count as
  // empty hands.
  return BotRules::Aggressiveness(std::span<const SeatCards>(hands.data(), size_t(n)), jogadorComecou);
}

void TrucoState::UpdateAggressiveness(TrucoEvents& events) {
  const int n = SeatCount();
  // All flags are computed before any is stored, so each is judged from the previous flags and not
  // from a half-updated table.
  const std::array<bool, kMaxSeats> flags = AggressivenessNow();
  TrucoEvent& e = events.Add(TrucoEvent::Aggressive);
  e.hand = std::int8_t(handNumber);
  e.trick = std::int8_t(FinishedTricks() + 1);
  for (int i = 0; i < n; ++i) {
    seats[i].botAgressivo = flags[i];
    // One bit per seat index: flags at indexes 0 and 2 set bits 1 and 4, which reads as 5.
    e.value = std::int16_t(e.value | (flags[i] ? 1 << i : 0));
  }
}

void TrucoState::DecideSpecial(const TrucoAction& a, TrucoEvents& events) {
  SeatAt(a.seat).decide11Hand = a.answer;
  TrucoEvent& d = events.Add(TrucoEvent::SpecialDecision);
  d.seat = a.seat;
  d.play = a.answer == 1;
  // Nothing is settled until each member has decided, even if one has already refused.
  if (FirstUndecided() >= 0) return;
  bool play = true;
  int refused = 0;
  for (int s = 1; s <= SeatCount(); ++s) {
    if (TeamOf(s) != teamOnze || SeatAt(s).decide11Hand == 1) continue;
    play = false;
    // A single refusal is enough to give up the hand. The first refusing seat is kept only to find
    // its team below.
    if (!refused) refused = s;
  }
  TrucoEvent& r = events.Add(TrucoEvent::SpecialResult);
  r.team = std::int8_t(teamOnze);
  r.play = play;
  for (int s = 0; s < SeatCount(); ++s) seats[s].decide11Hand = -1;
  if (play) {
    // Replaces the base value from DealCards before play starts; a refusal skips this and so
    // scores the base value.
    tentoPartida = SpecialHandValue(config.qntPlayers, config.modalidade);
    StartGame(events);
    return;
  }
  // Refused: the rivals score the base value and the lead does not move.
  timeVencedor = TeamOf(refused) == 1 ? 2 : 1;
  ScoreHand(events);
}

// --- cards and tricks ---------------------------------------------------------------

bool TrucoState::CoverDraw(const Card& card, bool cobrirCarta, RandomSource& random, TrucoEvents& events) {
  // A bot hides a losing card face down at most once per team and trick, from
  // the second trick on: half the time, always when stronger than DAMA.
  const int r = random.Range(0, 2);
  // The draw is taken and reported even where it cannot matter, for a human seat or in the first
  // trick. Skipping it there would shift all later values from the same source and break replays.
  TrucoEvent& d = events.Add(TrucoEvent::Drew);
  d.seat = std::int8_t(card.idPlayer);
  d.draw = TrucoEvent::kCover;
  d.value = std::int16_t(r);
  const bool local = config.IsHuman(card.idPlayer);
  // A human's choice was settled in PlayCard, including the team's flag, and passes through
  // untouched.
  if (local) return cobrirCarta;
  if ((r == 1 || card.value > 8) && FinishedTricks() >= 1) {
    // A reference to the team's own flag, so setting it blocks the partner from covering in the
    // same trick. The card's teamWinning still holds its owner's team from the deal.
    bool& covered = card.teamWinning == 2 ? time02cobriu : time01cobriu;
    if (!covered) {
      covered = true;
      return true;
    }
  }
  return false;
}

void TrucoState::PlayCard(const TrucoAction& a, RandomSource& random, TrucoEvents& events) {
  TrucoSeat& s = SeatAt(a.seat);
  int at = 0;
  while (s.pCards[at].idCard != a.card) ++at;
  // Copied out first, because the shift below overwrites its slot. The search above has no end
  // test and relies on IsLegal having found the card.
  Card card = s.pCards[at];
  for (int i = at; i + 1 < s.cardCount; ++i) s.pCards[i] = s.pCards[i + 1];
  s.cardCount--;
  // Clearing the vacated slot keeps played cards out of the seat's view, which copies the whole
  // array, and keeps == from seeing leftovers.
  s.pCards[s.cardCount] = Card{};
  s.trucoChecado = false;

  bool cobrirCarta = false;
  if (a.covered) {
    cobrirCarta = true;
    (TeamOf(a.seat) == 1 ? time01cobriu : time02cobriu) = true;
    // Set before the comparison below, so a card covered by choice counts as 0 whatever its face.
    card.value = 0;
  }
  if (cardWinning.value < card.value) {
    cardWinning = card;
  } else if (cardWinning.value == card.value && card.teamWinning != cardWinning.teamWinning) {
    // Only the team is cleared; the value stays as the mark to beat. After a 10 from each team the
    // trick is tied, another 10 leaves it tied, and an 11 wins it.
    cardWinning.teamWinning = 0;
  } else {
    // Reached by a card that loses or merely equals its own team's winning card. A card that takes
    // or ties the trick makes no draw.
    cobrirCarta = CoverDraw(card, cobrirCarta, random, events);
  }
  TrucoEvent& e = events.Add(TrucoEvent::Played);
  e.hand = std::int8_t(handNumber);
  e.trick = std::int8_t(FinishedTricks() + 1);
  e.seat = a.seat;
  e.card = card;
  e.covered = cobrirCarta;
  // The card is stored with its face beside the covered flag; the hiding happens per seat in
  // MakeSeatView.
  cardsPlayedInHand[playedInHandCount] = card;
  coveredInHand[playedInHandCount] = cobrirCarta;
  playedInHandCount++;
  listCardsOnTableCard[tableCount] = card;
  coveredOnTable[tableCount] = cobrirCarta;
  tableCount++;

  rodada += 1;
  jogadorDaVez = jogadorDaVez >= SeatCount() ? 1 : jogadorDaVez + 1;
  // EndTrick replaces the turn just advanced, so this check has to come after it.
  if (rodada >= SeatCount()) EndTrick(events);
}

void TrucoState::EndTrick(TrucoEvents& events) {
  const int team = cardWinning.teamWinning;
  // The count rises with the store, so the event below reports a 1-based trick number.
  vencedoresRodada[rodadasCount++] = std::int8_t(team);
  TrucoEvent& t = events.Add(TrucoEvent::TrickEnded);
  t.hand = std::int8_t(handNumber);
  t.trick = rodadasCount;
  t.team = std::int8_t(team);
  t.seat = std::int8_t(team ? cardWinning.idPlayer : 0);
  // The trick's winner leads the next; after a tie, the hand's leader.
  jogadorDaVez = team ? cardWinning.idPlayer : jogadorComecou + 1;
  const std::array<int, 3> tricks = {vencedoresRodada[0], vencedoresRodada[1], vencedoresRodada[2]};
  // Only finished tricks are passed; an unplayed slot holds 0 and would read as a tie.
  const HandDecision decision = DecideHand(std::span<const int>(tricks.data(), size_t(rodadasCount)));
  // A winner of 0 is also a decision, a hand that nobody wins; a negative one means play goes on.
  if (decision.winner >= 0) {
    timeVencedor = decision.winner;
    ScoreHand(events);
    // The last trick's cards stay on the table until DealCards clears them.
    return;
  }
  rodada = 0;
  time01cobriu = time02cobriu = false;
  tableCount = 0;
  cardWinning = Card{};
  // Runs after rodadasCount has grown, so the event names the trick about to start.
  UpdateAggressiveness(events);
}

void TrucoState::ScoreHand(TrucoEvents& events) {
  // With timeVencedor 0 neither line applies: the hand ends and the scores stand.
  if (timeVencedor == 1) time01Point += tentoPartida;
  if (timeVencedor == 2) time02Point += tentoPartida;
  TrucoEvent& h = events.Add(TrucoEvent::HandEnded);
  h.hand = std::int8_t(handNumber);
  h.winner = std::int8_t(timeVencedor);
  h.value = std::int16_t(tentoPartida);
  h.team1 = std::int16_t(time01Point);
  h.team2 = std::int16_t(time02Point);
  // The default outcome; a finished match overrides it below.
  phase = TrucoPhase::HandOver;
  const int ended = GameWinner(time01Point, time02Point);
  if (!ended) return;
  vencedoresJogos[jogosCount++] = std::int8_t(ended);
  TrucoEvent& g = events.Add(TrucoEvent::GameEnded);
  g.game = jogosCount;
  g.winner = std::int8_t(ended);
  g.team1 = std::int16_t(time01Point);
  g.team2 = std::int16_t(time02Point);
  std::array<int, 5> games{};
  for (int i = 0; i < jogosCount; ++i) games[i] = vencedoresJogos[i];
  matchWinner = MatchWinner(std::span<const int>(games.data(), size_t(jogosCount)), config.melhorDe);
  if (matchWinner) {
    int team1 = 0;
    for (int i = 0; i < jogosCount; ++i) team1 += vencedoresJogos[i] == 1;
    TrucoEvent& m = events.Add(TrucoEvent::MatchEnded);
    m.winner = std::int8_t(matchWinner);
    m.team1 = std::int16_t(team1);
    // The match result counts games, not points. Winners 1, 2, 1 give team 1 two games and team 2
    // the remaining 3 - 2 = 1.
    m.team2 = std::int16_t(jogosCount - team1);
    phase = TrucoPhase::MatchOver;
    return;
  }
  // Cleared only after the events have recorded the final points, and only when another game
  // follows; a finished match keeps its last score.
  time01Point = 0;
  time02Point = 0;
}

// --- truco ------------------------------------------------------------------------

void TrucoState::Call(int seat, TrucoEvents& events) {
  // Recording the caller's team stops it from calling again until the other team raises, which
  // moves trucoTeam over.
  trucoTeam = TeamOf(seat);
  SeatAt(seat).trucoChecado = true;
  TrucoEvent& e = events.Add(TrucoEvent::TrucoCalled);
  e.seat = std::int8_t(seat);
  // The level before the call; trucoId and the hand's value grow only once it is accepted.
  e.level = std::int8_t(trucoId);
  OpenAnswers();
}

void TrucoState::OpenAnswers() {
  // Old answers must go, or FirstUnanswered would take a team that answered an earlier call as
  // done.
  for (int s = 0; s < SeatCount(); ++s) seats[s].pedidoTruco = -1;
  phase = TrucoPhase::TrucoAnswer;
}

void TrucoState::ResolveAnswers(TrucoEvents& events) {
  // The team's highest answer counts; among equals, the last seat's.
  const int team = trucoTeam == 1 ? 2 : 1;
  int seat = 0, answer = -1;
  // The >= lets a later seat replace an equal answer. If seats 2 and 4 answer 1 and 0, seat 2's
  // acceptance stands; if both answer 1, seat 4 is reported.
  for (int s = 1; s <= SeatCount(); ++s)
    if (TeamOf(s) == team && SeatAt(s).pedidoTruco >= answer) {
      answer = SeatAt(s).pedidoTruco;
      seat = s;
    }
  TrucoEvent& e = events.Add(TrucoEvent::TrucoAnswered);
  e.seat = std::int8_t(seat);
  e.answer = std::int8_t(answer);
  if (answer == 0) {
    e.level = std::int8_t(trucoId);
    e.value = std::int16_t(tentoPartida);
    // A run means every member answered 0. The callers win the value from before this call.
    timeVencedor = trucoTeam;
    ScoreHand(events);
    return;
  }
  // Accepting, or raising (the raised-from level counts as accepted).
  trucoId += 1;
  tentoPartida = TrucoValueAfter(trucoId, config.modalidade, tentoPartida);
  e.level = std::int8_t(trucoId);
  e.value = std::int16_t(tentoPartida);
  if (answer == 1) {
    // The turn never moved during the call, so the same seat still has its card to play.
    phase = TrucoPhase::Play;
    return;
  }
  // The raisers become the callers. After a raise at trucoId 0 the level is already 1, so if the
  // first callers now run, they lose the hand at level 1's value.
  trucoTeam = team;
  TrucoEvent& c = events.Add(TrucoEvent::TrucoCalled);
  c.seat = std::int8_t(seat);
  c.level = std::int8_t(trucoId);
  OpenAnswers();
}

// --- views ----------------------------------------------------------------------------

TrucoSeatView TrucoState::MakeSeatView(int seat) const {
  // The seat must be within 1 to SeatCount(), since SeatAt does not check it.
  TrucoSeatView v;
  v.seat = seat;
  v.config = config;
  v.phase = phase;
  v.handNumber = handNumber;
  v.jogadorComecou = jogadorComecou;
  v.jogadorDaVez = jogadorDaVez;
  v.rodada = rodada;
  v.vencedoresRodada = vencedoresRodada;
  v.rodadasCount = rodadasCount;
  v.vencedoresJogos = vencedoresJogos;
  v.jogosCount = jogosCount;
  v.time01Point = time01Point;
  v.time02Point = time02Point;
  v.tentoPartida = tentoPartida;
  v.timeVencedor = timeVencedor;
  v.trucoId = trucoId;
  v.trucoTeam = trucoTeam;
  v.teamOnze = teamOnze;
  v.proposer = proposer;
  v.manilhaGame = manilhaGame;
  v.cardWinning = cardWinning;
  v.time01cobriu = time01cobriu;
  v.time02cobriu = time02cobriu;
  // Another seat's card played face down shows only who played it.
  auto masked = [seat](const Card& c, bool covered) {
    // The seat that covered a card still sees its face.
    if (!covered || c.idPlayer == seat) return c;
    Card hidden;
    hidden.idPlayer = c.idPlayer;
    hidden.teamWinning = c.teamWinning;
    return hidden;
  };
  v.tableCount = tableCount;
  for (int i = 0; i < tableCount; ++i) {
    v.table[i] = masked(listCardsOnTableCard[i], coveredOnTable[i]);
    v.tableCovered[i] = coveredOnTable[i];
  }
  v.playedCount = playedInHandCount;
  for (int i = 0; i < playedInHandCount; ++i) {
    v.played[i] = masked(cardsPlayedInHand[i], coveredInHand[i]);
    v.playedCovered[i] = coveredInHand[i];
  }
  const TrucoSeat& own = SeatAt(seat);
  v.hand = own.pCards;
  v.handCount = own.cardCount;
  // Partners' hands are open only during the decision; once play starts, a view holds just the
  // seat's own hand.
  const bool teamShown = phase == TrucoPhase::SpecialHand && teamOnze == TeamOf(seat);
  for (int i = 0; i < SeatCount(); ++i) {
    v.cardCounts[i] = seats[i].cardCount;
    if (teamShown && TeamOf(i + 1) == teamOnze) {
      v.shownHands[i] = seats[i].pCards;
      v.handShown[i] = true;
    }
  }
  v.trucoChecado = own.trucoChecado;
  v.botAgressivo = own.botAgressivo;
  v.pedidoTruco = own.pedidoTruco;
  v.decide11Hand = own.decide11Hand;
  return v;
}

}  // namespace truco

namespace truco {

const char* TrucoEvent::DrawName(int draw) {
  switch (draw) {
    case kBotNumber: return "bot";
    case kCover: return "cover";
    case kLocalNumber: return "local";
    case kLocalCover: return "local_cover";
    // An unknown draw gives an empty string rather than null, so the result can always be printed.
    default: return "";
  }
}

}  // namespace truco

#include "game/match/search/TrucoSearchGame.h"

#include <algorithm>
#include <cmath>

#include "game/match/rules/CardStrength.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/search/HiddenCards.h"
#include "platform/engine/core/Check.h"

namespace truco {

namespace {

// The rules draw through a RandomSource; the search hands them its own generator.
class SearchRandom final : public RandomSource {
 public:
  explicit SearchRandom(engine::Random& rng) : rng_(rng) {}
  int Range(int min, int maxExclusive) override { return rng_.Range(min, maxExclusive); }

 private:
  engine::Random& rng_;
};

// The natural-order deck of a variant as card codes.
std::vector<int> DeckCodes(int modalidade) {
  std::vector<int> codes;
  for (int suit = OUROS; suit <= PAUS; ++suit)
    for (int number = QUATRO; number <= TRES; ++number) {
      const bool inDeck = modalidade == PAULISTA_LIMPO ? number >= DAMA : (number < OITO || number > DEZ);
      if (inDeck) codes.push_back(number * 4 + suit);
    }
  return codes;
}

// The seats whose hands `viewer` sees: its own, and in a special hand its
// team decides, its team's (the rules show them to the members).
bool Sees(const TrucoState& s, int viewer, int seat) {
  if (seat == viewer) return true;
  return s.teamOnze != 0 && TrucoState::TeamOf(viewer) == s.teamOnze && TrucoState::TeamOf(seat) == s.teamOnze;
}

}  // namespace

TrucoSearchGame::Root::Root(const TrucoState& state, const TableMemory& m, int v)
    : memory(&m), viewer(v), hand(state.handNumber), odds(state.config.modalidade, state.config.melhorDe) {
  team1Before = Team1Odds(state, odds);
  // What the hand's first raise would swing, either way.
  const int raised = TrucoValueAfter(1, state.config.modalidade, BaseHandValue(state.config.modalidade));
  int games1 = 0, games2 = 0;
  for (int i = 0; i < state.jogosCount; ++i) (state.vencedoresJogos[i] == 1 ? games1 : games2)++;
  const double up = odds.Team1Wins(state.time01Point + raised, state.time02Point, games1, games2);
  const double down = odds.Team1Wins(state.time01Point, state.time02Point + raised, games1, games2);
  scale = std::max({std::abs(up - team1Before), std::abs(team1Before - down), 1e-6});
}

double TrucoSearchGame::Team1Odds(const TrucoState& s, const MatchOdds& odds) {
  if (s.phase == TrucoPhase::MatchOver) return s.matchWinner == 1 ? 1 : 0;
  int games1 = 0, games2 = 0;
  for (int i = 0; i < s.jogosCount; ++i) (s.vencedoresJogos[i] == 1 ? games1 : games2)++;
  return odds.Team1Wins(s.time01Point, s.time02Point, games1, games2);
}

bool TrucoSearchGame::IsOver() const {
  return state_.phase == TrucoPhase::HandOver || state_.phase == TrucoPhase::MatchOver ||
         state_.phase == TrucoPhase::Deal || state_.handNumber != root_->hand;
}

void TrucoSearchGame::SeatActions(const TrucoState& s, std::vector<TrucoAction>& out) {
  out.clear();
  const int seat = s.CurrentSeat();
  // A seat considers a call once a turn, as the bots do: a partner whose
  // proposal was declined plays a card instead of proposing again.
  const bool considered = seat >= 1 && s.seats[seat - 1].trucoChecado;
  for (const TrucoAction& a : s.LegalActions(seat)) {
    if (considered && (a.kind == TrucoAction::CallTruco || a.kind == TrucoAction::ProposeTruco)) continue;
    // Signals change nothing the search plays out.
    if (a.kind == TrucoAction::Signal) continue;
    out.push_back(a);
  }
}

void TrucoSearchGame::LegalActions(std::vector<TrucoAction>& out) const { SeatActions(state_, out); }

void TrucoSearchGame::Apply(const TrucoAction& action, engine::Random& rng) {
  SearchRandom random(rng);
  const TrucoEvents events = state_.Apply(action, random);
  TRUCO_CHECK(events.ok());
}

std::uint64_t TrucoSearchGame::ObservedKey(const TrucoAction& a, int viewer) const {
  std::uint64_t key = std::uint64_t(a.kind) | std::uint64_t(std::uint8_t(a.seat)) << 8 |
                      std::uint64_t(std::uint8_t(a.answer)) << 16;
  if (a.kind != TrucoAction::PlayCard) return key;
  // A card is seen by its face; a card played face down shows none, except
  // to its own seat.
  const Card* card = state_.HandCard(a.seat, a.card);
  if (a.covered) key |= 1ULL << 24;
  if (card && (!a.covered || a.seat == viewer)) key |= std::uint64_t(CardCode(*card) + 1) << 32;
  return key;
}

TrucoSearchGame TrucoSearchGame::Determinized(int viewer, engine::Random& rng) const {
  TrucoSearchGame world = *this;
  TrucoState& s = world.state_;
  const int seats = s.SeatCount();
  std::vector<int> seen;
  seen.push_back(CardCode(s.manilhaGame));
  for (int i = 0; i < root_->memory->faceUpCount; ++i) seen.push_back(CardCode(root_->memory->faceUp[i]));
  for (int seat = 1; seat <= seats; ++seat) {
    if (!Sees(s, viewer, seat)) continue;
    const TrucoSeat& hand = s.seats[seat - 1];
    for (int i = 0; i < hand.cardCount; ++i) seen.push_back(CardCode(hand.pCards[i]));
  }
  const std::vector<int> deck = DeckCodes(s.config.modalidade);
  std::vector<int> counts(seats, 0);
  for (int seat = 1; seat <= seats; ++seat)
    if (!Sees(s, viewer, seat)) counts[seat - 1] = s.seats[seat - 1].cardCount;
  const auto hands = HiddenCards::Deal(HiddenCards::Unseen(deck, seen), counts, rng);
  for (int seat = 1; seat <= seats; ++seat) {
    TrucoSeat& hand = s.seats[seat - 1];
    for (int i = 0; i < counts[seat - 1]; ++i) {
      Card& card = hand.pCards[i];  // keeps its deal pass, holder and team
      card.Number = ValorDaCartaEnum(hands[seat - 1][i] / 4);
      card.Suit = NaipeEnum(hands[seat - 1][i] % 4);
      card.value = CardStrength(card, s.manilhaGame, s.config.modalidade);
    }
  }
  // The bots' aggressiveness comes from their hands: worked out again from
  // the sampled ones alone (no flag kept), so the real hands do not show through it.
  for (int i = 0; i < seats; ++i) s.seats[i].botAgressivo = false;
  const auto flags = s.AggressivenessNow();
  for (int i = 0; i < seats; ++i) s.seats[i].botAgressivo = flags[i];
  return world;
}

TrucoAction TrucoSearchGame::PolicyAction(engine::Random& rng) {
  SearchRandom random(rng);
  const int seat = state_.CurrentSeat();
  return seat == 1 ? SeatChoices::AutoLocal(state_.MakeSeatView(1), local_, random)
                   : SeatChoices::Bot(state_.MakeSeatView(seat), random);
}

double TrucoSearchGame::Reward(int seat) const {
  const double team1 = Team1Odds(state_, root_->odds);
  const double gain = TrucoState::TeamOf(seat) == 1 ? team1 - root_->team1Before : root_->team1Before - team1;
  return 0.5 + gain / (2 * root_->scale);
}

}  // namespace truco

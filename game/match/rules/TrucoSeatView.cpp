/*
 * Lets a seat reason about a match from its own view alone. The call and cover questions go to
 * rule templates shared with TrucoState, and ToBotView flattens the view into the plain numbers
 * the bot rules read.
 */
#include "game/match/rules/TrucoSeatView.h"

#include "game/match/rules/MatchRules.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

const Card* TrucoSeatView::HandCard(int idCard) const {
  for (int i = 0; i < handCount; ++i)
    if (hand[i].idCard == idCard) return &hand[i];
  return nullptr;
}

// The header only forward-declares TrucoPhase, so it spells this phase as the number 2. Inserting
// or moving a phase before Play stops the build here instead of silently disabling calls and
// covers.
static_assert(TrucoSeatView::kPlayPhase == TrucoPhase::Play);

bool TrucoSeatView::CanCallTruco() const { return CallAllowed(*this, seat); }

bool TrucoSeatView::CanCover() const { return CoverAllowed(*this, seat); }

int TrucoSeatView::GoodCardsOfTeam() const {
  int good = 0;
  for (int i = 0; i < config.Seats(); ++i) {
    if (!handShown[i] || (i % 2 == 0 ? 1 : 2) != team()) continue;
    for (int k = 0; k < cardCounts[i]; ++k) good += shownHands[i][k].value >= 12;
  }
  return good;
}

BotView TrucoSeatView::ToBotView(int trucoRandom) const {
  BotView v;
  v.cardCount = handCount;
  for (int i = 0; i < handCount; ++i) v.cards[i] = hand[i].value;
  v.seatNumber = seat;
  v.qntPlayers = config.qntPlayers;
  v.modalidade = config.modalidade;
  v.cardWinningValue = cardWinning.value;
  v.cardWinningTeam = cardWinning.teamWinning;
  v.rodada = rodada;
  v.jogadorDaVez = jogadorDaVez;
  v.tricksDone = rodadasCount;
  // 0 stands both for no finished trick and for a tied first one; tricksDone tells them apart.
  v.firstTrickTeam = rodadasCount ? vencedoresRodada[0] : 0;
  v.trucoId = trucoId;
  v.trucoTeam = trucoTeam;
  v.time01Point = time01Point;
  v.time02Point = time02Point;
  v.podeTrucar = 0;
  v.trucoChecado = trucoChecado;
  v.botAgressivo = botAgressivo;
  v.trucoRandom = trucoRandom;
  v.humanTeam = config.TeamHasHuman(seat % 2 == 1 ? 1 : 2) ? 1 : 0;
  return v;
}

}  // namespace truco

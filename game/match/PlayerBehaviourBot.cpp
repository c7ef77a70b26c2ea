// PlayerBehaviour: the bot's turn, its truco call and answers, the special
// hand. The choices come from BotRules on a snapshot of this table.
#include "game/match/PlayerBehaviour.h"

#include <string>

#include "game/match/rules/BotRules.h"
#include "game/match/rules/BotView.h"
#include "game/match/DesafiosController.h"
#include "game/match/MatchObserver.h"
#include "game/match/TrucoController.h"
#include "game/match/BotLevel.h"
#include "game/match/ControllerState.h"
#include "game/match/EasyBotRules.h"
#include "game/match/search/SearchBot.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace truco {

using engine::Debug;

// Copies the table and this seat's hand into plain values for the rules to decide on. The
// controller must be set, and whatever the rules should see (podeTrucar, trucoChecado, the random
// number) has to be stored before the call.
BotView PlayerBehaviour::MakeBotView() const {
  const TrucoController& tc = *trucoController;
  BotView v;
  v.cardCount = int(std::min<size_t>(pCards.size(), 3));
  for (int i = 0; i < v.cardCount; ++i) v.cards[i] = pCards[i].value;
  v.seatNumber = idPlayer;
  v.qntPlayers = trucoController->settings().qntPlayers;
  v.modalidade = trucoController->settings().modalidade;
  v.cardWinningValue = tc.cardWinning.value;
  v.cardWinningTeam = tc.cardWinning.teamWinning;
  v.rodada = tc.rodada;
  v.jogadorDaVez = tc.jogadorDaVez;
  v.tricksDone = tc.FinishedTricks();
  // Zero stands for no finished trick yet; otherwise this is the first entry of the hand's trick
  // winners.
  v.firstTrickTeam = tc.vencedoresRodada.empty() ? 0 : tc.vencedoresRodada[0];
  v.trucoId = tc.trucoId;
  v.trucoTeam = tc.trucoTeam;
  v.time01Point = tc.time01Point;
  v.time02Point = tc.time02Point;
  v.podeTrucar = podeTrucar;
  v.trucoChecado = trucoChecado;
  v.botAgressivo = botAgressivo;
  v.trucoRandom = currentRandomBotTrucoNumber;
  return v;
}

void PlayerBehaviour::CallArtificalInteligence() {
  if (IsLocal()) return;
  canDrop = true;
  // Reset before the snapshot on the next line, because MakeBotView copies podeTrucar into the
  // view.
  podeTrucar = 0;
  pAction = BotRules::CheckPlayerAction(MakeBotView());
  Debug::Log("CallArtificalInteligence player=" + internalName + " cards=" + GetCardsStr());
  if (!scriptedPlays.empty()) {
    RunScriptedTurn();
    return;
  }
  RunCardChoice();
}

// The difficult level: the search decides from this seat's view of the table.
// False when the table and its memory disagree (then the rules decide).
bool PlayerBehaviour::SearchDecision(TrucoPhase phase, TrucoAction& out) {
  TrucoController& tc = *trucoController;
  const TrucoState state = ControllerState::Of(tc, phase, idPlayer);
  // The rebuilt state must have this seat to act, agree with the remembered table and offer at
  // least one legal action; otherwise the search is not asked at all.
  if (state.CurrentSeat() != idPlayer || !tc.tableMemory.Matches(state) || state.LegalActions(idPlayer).empty()) {
    Debug::LogError("search bot: the table and its memory disagree, the rules decide player=" + internalName);
    return false;
  }
  if (!searchBot) {
    SearchBotOptions o;
    // The seed is drawn once, when this seat's search is first made, and after the check above, so
    // a refused decision takes no number from the rules' generator. Later decisions reuse the same
    // search.
    o.seed = tc.rulesRandom().NextU64();
    searchBot = std::make_shared<SearchBot>(o);
  }
  out = searchBot->Decide(state, tc.tableMemory, idPlayer);
  return true;
}

bool PlayerBehaviour::RunSearchTurn() {
  TrucoAction a;
  if (!SearchDecision(TrucoPhase::Play, a)) return false;
  // A call and a proposal take the same path, since BotTruco itself picks between them by team:
  // team 1 proposes, the other team calls.
  if (a.kind == TrucoAction::CallTruco || a.kind == TrucoAction::ProposeTruco) {
    trucoChecado = true;
    podeTrucar = 1;
    BotTruco();
    return true;
  }
  for (const Card& card : pCards) {
    // The search names a card by its id, not by its place in the hand, so the order of pCards does
    // not matter here.
    if (card.idCard == a.card) {
      UseCard(card, true);
      return true;
    }
  }
  // No card with that id was found: returning false sends RunCardChoice on to the rules.
  return false;
}

void PlayerBehaviour::RunCardChoice() {
  // Ordering comes before the view is built because the rules answer with an index into pCards;
  // reordering between the snapshot and UseCard would play a different card.
  OrderCards();
  const BotLevel level = trucoController->OfflineBotLevel();
  // When the search declines, the turn goes on below with the ordinary rules, not the easy ones.
  if (level == DIFICIL && RunSearchTurn()) return;
  // Offline every decision draws its own number; online the master's arrives here.
  if (!TrucoController::IsOnline()) {
    // Gives 0 to 99, as the upper bound is exclusive. It is drawn before MakeBotView, which copies
    // it into the view as trucoRandom.
    currentRandomBotTrucoNumber = trucoController->rulesRandom().Range(0, 100);
    if (trucoController->observer()) trucoController->observer()->OnDraw(idPlayer, "bot", currentRandomBotTrucoNumber);
  }
  const BotView view = MakeBotView();
  if (view.qntPlayers > 1)
    for (const std::string& line : BotRules::TeamTableLogLines(view)) Debug::Log(line);
  // Only the easy level takes this extra number, so the other levels leave the generator where it
  // was. With three cards, a draw of 5 is odd and gives (5 >> 1) % 3 = 2, the third card; a draw
  // of 4 is even and keeps the rules' choice.
  const TurnDecision d = level == FACIL ? EasyBotRules::DecideTurn(view, trucoController->rulesRandom().NextU32())
                                        : BotRules::DecideTurn(view);
  if (d.trucoChecked) Debug::Log("FinsihTrucoCheck");
  podeTrucar = d.podeTrucar;
  trucoChecado = d.trucoChecado;
  if (d.kind == TurnDecision::CallTruco) {
    BotTruco();
    return;
  }
  if (d.card < 0 || d.card >= int(pCards.size())) {
    Debug::LogError("Bot chose no card player=" + internalName);
    return;
  }
  UseCard(pCards[d.card], true);
}

void PlayerBehaviour::RunScriptedTurn() {
  // Taken as a copy, not a reference, because pop_front destroys the entry it came from.
  const std::string next = scriptedPlays.front();
  scriptedPlays.pop_front();
  OrderCards();
  if (next == "TRUCO") {
    trucoChecado = true;
    BotTruco();
    return;
  }
  for (const Card& card : pCards) {
    if (card.GetCardStr() == next) {
      UseCard(card, true);
      return;
    }
  }
  Debug::LogError("scripted card not in hand: " + next + " player=" + internalName);
}

void PlayerBehaviour::CheckCanTrucar(int chance, bool /*blefe*/) {
  BotView view = MakeBotView();
  // This number goes into the local view only; currentRandomBotTrucoNumber keeps its value.
  view.trucoRandom = trucoController->rulesRandom().Range(0, 100);
  if (BotRules::CheckCanTrucar(view, chance)) {
    trucoChecado = true;
    podeTrucar = 1;
    BotTruco();
    // BotTruco may change podeTrucar while it runs. Only if it comes back as 2 does the turn go on
    // to a card here; if it is still 1, no card is chosen.
    if (podeTrucar == 2) FinishTrucoCheck();
  } else {
    podeTrucar = 2;
    FinishTrucoCheck();
  }
  Debug::Log("FinsihTrucoCheck");
}

void PlayerBehaviour::FinishTrucoCheck() { RunCardChoice(); }

void PlayerBehaviour::BotTruco() {
  if (idTeam == 1) {
    // The local player's partner proposes; the person decides.
    ShowPodeTrucar();
    return;
  }
  Debug::Log("bot truco player=" + internalName);
  Truco(true, true);
}

// Three sources are tried in order: the script, the search at the difficult level, then the rules.
// Whichever answers, the result is stored in pedidoTruco as well as returned, and a search that
// declines falls through to the rules.
int PlayerBehaviour::CheckPedidoTruco() {
  OrderCards();
  if (!scriptedAnswers.empty()) {
    pedidoTruco = scriptedAnswers.front();
    scriptedAnswers.pop_front();
    return pedidoTruco;
  }
  TrucoAction a;
  if (trucoController->OfflineBotLevel() == DIFICIL && SearchDecision(TrucoPhase::TrucoAnswer, a)) {
    pedidoTruco = a.answer;
    return pedidoTruco;
  }
  pedidoTruco = BotRules::CheckPedidoTruco(MakeBotView());
  return pedidoTruco;
}

void PlayerBehaviour::BotAnswerDecide11Hand(bool playVoiceAndText) {
  // Offline a team-1 bot plays with the person, who decides.
  if (idTeam == 1) {
    Debug::Log("BotAnswerDecide11Hand HasHumanInTeam=true team=" + std::to_string(idTeam));
    Decide11Hand(true, playVoiceAndText);
    return;
  }
  TrucoAction a;
  if (trucoController->OfflineBotLevel() == DIFICIL && SearchDecision(TrucoPhase::SpecialHand, a)) {
    // An answer of 1 means the team plays the hand; any other value counts as refusing it.
    Decide11Hand(a.answer == 1, playVoiceAndText);
    return;
  }
  // The count takes the cards of the table's seats and this team's number, so the decision rests
  // on the team's hands together and not on this seat's alone.
  const int good = BotRules::GetGoodCardsCountFromMyTeam(trucoController->SeatCardsOfTable(), idTeam);
  Decide11Hand(BotRules::BotAnswerDecide11Hand(false, good, trucoController->settings().qntPlayers), playVoiceAndText);
}

}  // namespace truco

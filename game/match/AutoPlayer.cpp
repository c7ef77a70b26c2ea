#include "game/match/AutoPlayer.h"

#include "game/match/rules/BotRules.h"
#include "game/match/rules/BotView.h"
#include "game/match/CardSettings.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/MatchObserver.h"
#include "game/match/TrucoController.h"
#include "game/match/rules/SeatChoices.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"

namespace truco {

void AutoPlayer::Update() {
  TrucoController* tc = trucoController;
  if (!tc || tc->matchOver() || tc->players.empty()) return;
  InterfaceController& ui = *interfaceController;
  PlayerBehaviour* me = tc->Seat(1);
  if (ui.panelOnze->activeSelf() && !me->decide11Hand.has_value()) {
    DecideSpecialHand();
    return;
  }
  if (ui.panelTrucar->activeSelf()) {
    AnswerTruco();
    return;
  }
  if (ui.panelTrucarPco->activeSelf()) {
    AnswerProposal();
    return;
  }
  if (ui.panelInvisible->activeSelf()) return;
  if (tc->jogadorDaVez == 1 && !tc->playerJogou && tc->canStartGame && me->canDrop) PlayTurn();
}

void AutoPlayer::PlayTurn() {
  TrucoController& tc = *trucoController;
  PlayerBehaviour* me = tc.Seat(1);
  // On a team table, the strongest manilha is signalled to the partners once a hand.
  if (signalledHand_ != tc.handNumber() && tc.SeatCount() > 2) {
    signalledHand_ = tc.handNumber();
    int best = 0;
    for (const Card& c : me->pCards) best = std::max(best, c.value);
    if (best >= 20) {
      interfaceController->btnSinais->Press();
      interfaceController->sinaisButtons[24 - best - 1]->Press();
      return;
    }
  }
  const long key = long(tc.handNumber()) * 4 + tc.FinishedTricks();
  if (key != turnKey_) {
    turnKey_ = key;
    trucoConsidered_ = false;
  }
  BotView view = me->MakeBotView();
  view.podeTrucar = trucoConsidered_ ? 2 : 0;
  view.trucoChecado = trucoConsidered_;
  CardChoice choice = BotRules::ChooseCard(view);
  if (choice.kind == CardChoice::TrucoCheck) {
    const int r = tc.rulesRandom().Range(0, 100);
    if (tc.observer()) tc.observer()->OnDraw(1, "local", r);
    view.trucoRandom = r;
    const bool call = !trucoConsidered_ && r <= choice.chance && tc.LocalPlayerCanTruco() &&
                      BotRules::CheckCanTrucar(view, choice.chance);
    trucoConsidered_ = true;
    if (call) {
      interfaceController->btnTrucar->Press();
      return;
    }
    view.podeTrucar = 2;
    view.trucoChecado = true;
    choice = BotRules::ChooseCard(view);
    if (choice.kind != CardChoice::Play) choice.card = 0;
  }
  if (choice.card < 0 || choice.card >= int(me->pCards.size())) choice.card = 0;
  const Card& wanted = me->pCards[choice.card];
  // A card that cannot take the trick may go face down, as a person hides it.
  if (!tc.time01cobriu && tc.FinishedTricks() >= 1 && wanted.value <= tc.cardWinning.value) {
    const int r = tc.rulesRandom().Range(0, 100);
    if (tc.observer()) tc.observer()->OnDraw(1, "local_cover", r);
    if (SeatChoices::CoversWith(r)) interfaceController->btnCobrir->Press();
  }
  for (auto& ref : tc.listCardsOnMyHand) {
    engine::Object* o = ref.get();
    auto* settings = o ? o->GetComponent<CardSettings>() : nullptr;
    if (settings && settings->card.SameFace(wanted)) {
      settings->OnButtonClick();
      return;
    }
  }
}

void AutoPlayer::AnswerTruco() {
  PlayerBehaviour* me = trucoController->Seat(1);
  const BotView view = me->MakeBotView();
  const int answer = BotRules::CheckPedidoTruco(view);
  InterfaceController& ui = *interfaceController;
  // A hand with the zap or the copas manilha raises when it may.
  if (answer == 1 && ui.btnAumentarTento->gameObject()->activeSelf() && BotRules::MyBestCard(view) >= 22) {
    ui.btnAumentarTento->Press();
  } else if (answer == 1) {
    ui.btnAceitarTruco->Press();
  } else {
    ui.btnCorrerTruco->Press();
  }
}

void AutoPlayer::AnswerProposal() {
  PlayerBehaviour* me = trucoController->Seat(1);
  const BotView view = me->MakeBotView();
  if (BotRules::MyBestCard(view) >= 12)
    interfaceController->btnAceitarTrucoPco->Press();
  else
    interfaceController->btnNegarTrucoPco->Press();
}

void AutoPlayer::DecideSpecialHand() {
  TrucoController& tc = *trucoController;
  const int good = BotRules::GetGoodCardsCountFromMyTeam(tc.SeatCardsOfTable(), 1);
  if (BotRules::BotAnswerDecide11Hand(false, good, trucoController->settings().qntPlayers))
    interfaceController->panelOnzeButton01->Press();
  else
    interfaceController->panelOnzeButton02->Press();
}

}  // namespace truco

// TrucoController: what the truco bet, the proposals, the special hand
// (eleven / ten) and the end of the match show and say.
#include "game/match/TrucoController.h"

#include <string>

#include "game/economy/Itens.h"
#include "game/match/BalloonController.h"
#include "game/match/ButtonsController.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/PanelMaoOnze.h"
#include "game/match/PlayerBehaviour.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Debug;

void TrucoController::ShowAction(const TrucoAction& a, const TrucoEvents& events, int levelBefore) {
  PlayerBehaviour* seat = Seat(a.seat);
  const int modalidade = settings().modalidade;
  switch (a.kind) {
    case TrucoAction::PlayCard:
      for (const TrucoEvent& e : events)
        if (e.kind == TrucoEvent::Played && seat)
          Debug::Log("UseCard card=" + e.card.GetCardStr() + " player=" + seat->internalName);
      break;
    case TrucoAction::CallTruco: ShowTrucoCall(a.seat, &SourceOf(a.seat) == botSource_.get()); break;
    case TrucoAction::ProposeTruco:
      if (!seat) break;
      seat->PlayVoice(8);
      seat->Say("Vamos Trucar?", 999);
      if (interfaceController) interfaceController->panelTrucarPco->SetActive(true);
      break;
    case TrucoAction::AnswerProposal:
      if (interfaceController) interfaceController->panelTrucarPco->SetActive(false);
      if (a.answer == 1) {
        for (const TrucoEvent& e : events)
          if (e.kind == TrucoEvent::TrucoCalled) ShowTrucoCall(e.seat, false);
      } else if (seat) {
        if (buttonsController) buttonsController->CloseAllBalloons(0);
        seat->PlayVoice(5);
        seat->Say("Vamos com calma...", 3);
      }
      break;
    case TrucoAction::AnswerTruco:
      // The person's own answer is heard as it is given; the team's answer when all have answered.
      if (!seat || !SourceOf(a.seat).IsLocal()) break;
      if (a.answer == 0) {
        seat->PlayVoice(6);
        seat->Say("Tô fora!", 3);
      } else if (a.answer == 1) {
        seat->PlayVoice(7);
        seat->Say("Desce marreco!", 3);
      } else {
        seat->PlayVoice(std::min(levelBefore, 3));
        seat->Say(std::string(TrucoTextValue(levelBefore, modalidade)), 3);
      }
      break;
    case TrucoAction::DecideSpecialHand:
      if (!seat) break;
      Debug::Log("Decide11Hand player=" + seat->internalName + (a.answer == 1 ? " play" : " refuse"));
      if (a.answer == 1) {
        seat->Say("Vamos jogar!", 3);
        seat->PlayVoice(7);
      } else {
        seat->PlayVoice(6);
        seat->Say("Melhor Não", 3);
      }
      break;
    case TrucoAction::Signal:
      if (seat) seat->Sinal(a.answer);
      break;
    default: break;
  }
}

void TrucoController::ShowTrucoCall(int seatNumber, bool showPcoDialogs) {
  PlayerBehaviour* seat = Seat(seatNumber);
  if (!seat) return;
  const std::string call(TrucoTextValue(state_.trucoId, settings().modalidade));
  seat->PlayVoice(std::min(state_.trucoId, 3));
  seat->Say(call, 3);
  if (showPcoDialogs) PcoCardsCheck();
}

void TrucoController::ShowTrucoPanel() {
  Debug::Log("ShowTrucoPanel");
  if (!interfaceController) return;
  InterfaceController& ui = *interfaceController;
  ui.panelTrucar->SetActive(state_.trucoTeam == 2);
  ui.btnAumentarTento->gameObject()->SetActive(state_.trucoId < 3);
  ui.panelInvisible->SetActive(true);
  ui.panelWaitingTruco->SetActive(true);
}

void TrucoController::ShowAnswerResolved(const TrucoEvent& e) {
  PlayerBehaviour* seat = Seat(e.seat);
  const int modalidade = settings().modalidade;
  if (e.answer != 0 && modalidade != MINEIRO) UpdateTrucoText();
  if (!seat) return;
  if (e.answer == 0) {
    Debug::Log("TrucoRun=" + seat->internalName);
    seat->PlayVoice(6);
    seat->Say("To de boa!", 3);
  } else if (e.answer == 1) {
    seat->PlayVoice(7);
    seat->Say("Desce então!", 3);
    Debug::Log("TrucoAccept=" + seat->internalName + " trucoid=" + std::to_string(state_.trucoId) +
               " trucoTeam=" + std::to_string(state_.trucoTeam));
  } else {
    seat->PlayVoice(std::min(state_.trucoId, 3));
    seat->Say("Eu retruco e peço " + std::string(TrucoTextValue(state_.trucoId, modalidade)), 3);
    Debug::Log("TrucoRise=" + seat->internalName + " trucoid=" + std::to_string(state_.trucoId) +
               " trucoTeam=" + std::to_string(state_.trucoTeam));
  }
}

void TrucoController::UpdateTrucoText() {
  if (interfaceController) interfaceController->CheckPlayerTruco();
}

bool TrucoController::LocalPlayerCanTruco() const {
  return Awaits(1) && state_.phase == TrucoPhase::Play && state_.CanCallTruco(1);
}

void TrucoController::PcoCardsCheck() {
  static const char* kTexts[] = {"Nenhuma carta boa...", "Uma carta boa...", "Duas cartas boas...",
                                 "Três cartas boas..."};
  for (PlayerBehaviour* seat : players) {
    if (seat->idTeam != 1 || seat->idPlayer == 1) continue;
    const TrucoSeat& hand = state_.seats[seat->idPlayer - 1];
    int good = 0;
    for (int k = 0; k < hand.cardCount; ++k)
      if (hand.pCards[k].value >= 13) good++;
    seat->Say(kTexts[std::min(good, 3)], 999);
  }
}

void TrucoController::ShowSpecialHandOffer(int team) {
  if (interfaceController) {
    if (team == 1) {
      interfaceController->panelOnze->SetActive(true);
      FillSpecialHandPanel();
    }
    interfaceController->panelWaitingOnze->SetActive(true);
  }
  Debug::Log("WaitingMaoOnze");
  PromptSeats();
}

bool TrucoController::LocalTeamFacesSpecialHand() const {
  const int modalidade = settings().modalidade;
  return MeetsSpecialHandThreshold(state_.time01Point, modalidade) &&
         !MeetsSpecialHandThreshold(state_.time02Point, modalidade);
}

void TrucoController::FillSpecialHandPanel() {
  if (!interfaceController) return;
  InterfaceController& ui = *interfaceController;
  const bool mineiro = settings().modalidade == MINEIRO;
  ui.txtMaoDezOnze->text = mineiro ? "MAO DE DEZ" : "MAO DE ONZE";
  ui.panelOnzeButton01->gameObject()->SetActive(true);
  ui.panelOnzeButton02->gameObject()->SetActive(true);
  ui.panelOnzeVira->SetActive(!mineiro);
  if (!mineiro) ui.imgOnzeVira->sprite = CardImage(state_.manilhaGame.Number, state_.manilhaGame.Suit);
  const int members = settings().qntPlayers;
  for (int row = 0; row < int(ui.maosDeOnze.size()); ++row) {
    PanelMaoOnze* panel = ui.maosDeOnze[row];
    const bool used = row < members && row * 2 < SeatCount();
    panel->gameObject()->SetActive(used);
    if (!used) continue;
    panel->trucoController = this;
    panel->txtName->text = players[row * 2]->internalName;
    panel->SetImage(row * 2);
  }
}

void TrucoController::DebugScore(int team1, int team2) {
  state_.time01Point = team1;
  state_.time02Point = team2;
  // Before any card or call of a hand, the hand becomes the special hand the
  // scores call for, as if dealt with them (the lead goes back to the dealer's
  // choice: it moves on again when the hand starts).
  const int modalidade = settings().modalidade;
  const bool one = MeetsSpecialHandThreshold(team1, modalidade), two = MeetsSpecialHandThreshold(team2, modalidade);
  if (state_.phase != TrucoPhase::Play || state_.playedInHandCount != 0 || state_.trucoTeam != 0 ||
      state_.FinishedTricks() != 0 || one == two || awaiting_)
    return;
  state_.teamOnze = one ? 1 : 2;
  state_.jogadorComecou = state_.jogadorComecou == 0 ? state_.SeatCount() - 1 : state_.jogadorComecou - 1;
  state_.phase = TrucoPhase::SpecialHand;
}

void TrucoController::ForceResult(int team) {
  context->autoResult = true;
  forcedWinner_ = team;
}

// --- results ------------------------------------------------------------------

void TrucoController::ShowMatchEnd() {
  const int w = state_.matchWinner;
  if (interfaceController) {
    interfaceController->txtTentoPartidaBlue->text = std::to_string(state_.time01Point);
    interfaceController->txtTentoPartidaRed->text = std::to_string(state_.time02Point);
    interfaceController->CheckPointsGame();
  }
  Debug::Log("StartNewGame winner canceling new game");
  matchOver_ = true;
  if (interfaceController) {
    interfaceController->panelEndGame->SetActive(true);
    if (settings().campanha != 0 || IsOnline()) interfaceController->btnRevanche->gameObject()->SetActive(false);
  }
  if (context->rewards.matchFinished) context->rewards.matchFinished();
  if (w == 1)
    OnWin();
  else
    OnLose();
}

void TrucoController::OnWin() {
  ProcessWin(GetPcoBonus() + 50, 5);
  PlaySound(GameSounds::pointWin);
  if (interfaceController) {
    interfaceController->txtEndGameWin->gameObject()->SetActive(true);
    interfaceController->txtEndGameLose->gameObject()->SetActive(false);
    if (settings().campanha != 0) interfaceController->btnRevanche->gameObject()->SetActive(false);
  }
  if (settings().campanha != 0 && context->rewards.cupMatchWon) context->rewards.cupMatchWon();
}

void TrucoController::OnLose() {
  PlaySound(GameSounds::pointLose);
  if (!interfaceController) return;
  interfaceController->txtEndGameLose->gameObject()->SetActive(true);
  interfaceController->txtEndGameWin->gameObject()->SetActive(false);
  interfaceController->txtGoldReward->gameObject()->SetActive(false);
  interfaceController->txtExpReward->gameObject()->SetActive(false);
  interfaceController->imageGoldReward->gameObject()->SetActive(false);
  interfaceController->imageXpReward->gameObject()->SetActive(false);
}

int TrucoController::GetPcoBonus() const {
  const LocalTeamProfile& p = settings().localProfile;
  auto bonus = [](int avatar) { return Itens::GetPcoDefinition(avatar + 1).bonus; };
  switch (settings().qntPlayers) {
    case 1: return bonus(p.idAvatar);
    case 2: return bonus(p.idAvatar) + bonus(p.partnerSlot2);
    case 3: return bonus(p.idAvatar) + bonus(p.partnerSlot2) + bonus(p.partnerSlot3);
    default: return 0;
  }
}

void TrucoController::ProcessWin(int goldBonus, int descBonus) {
  // The store and backend side is the caller's (rewards hook); the panel shows the sums.
  RewardBase reward;
  if (context->rewards.pay) reward = context->rewards.pay(goldBonus, descBonus);
  if (!interfaceController) return;
  interfaceController->panelEndGameReward->SetActive(true);
  const int c = reward.coinsBefore, x = reward.experienceBefore;
  interfaceController->txtGoldReward->text = std::to_string(c) + " + (" + std::to_string(goldBonus) +
                                             ") = " + std::to_string(c + goldBonus) + " moedas.";
  interfaceController->txtExpReward->text = std::to_string(x) + " + (" + std::to_string(descBonus) +
                                            ") = " + std::to_string(x + descBonus) + " pontos.";
}

}  // namespace truco

// TrucoController: the truco bet's values and the special hand (eleven / ten).
#include "game/match/TrucoController.h"

#include <string>

#include "game/economy/Itens.h"
#include "game/match/BalloonController.h"
#include "game/match/rules/BotRules.h"
#include "game/match/ButtonsController.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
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

void TrucoController::UpdateTrucoValues() {
  const int modalidade = settings().modalidade;
  tentoPartida = TrucoValueAfter(trucoId, modalidade, tentoPartida);
  if (modalidade != MINEIRO && interfaceController) interfaceController->CheckPlayerTruco();
}

bool TrucoController::LocalPlayerCanTruco() const {
  return ScoreAllowsTruco(settings().modalidade, time01Point, time02Point) &&
         (trucoTeam == 0 || trucoTeam == 2) && trucoId <= 3 && timeVencedor == -1 && jogadorDaVez == 1 &&
         !playerJogou;
}

void TrucoController::PcoCardsCheck() {
  static const char* kTexts[] = {"Nenhuma carta boa...", "Uma carta boa...", "Duas cartas boas...",
                                 "Três cartas boas..."};
  for (PlayerBehaviour* seat : players) {
    if (seat->idTeam != 1 || seat->idPlayer == 1) continue;
    int good = 0;
    for (const Card& c : seat->pCards)
      if (c.value >= 13) good++;
    seat->Say(kTexts[std::min(good, 3)], 999);
  }
}

bool TrucoController::Check11Phase() {
  const int modalidade = settings().modalidade;
  const bool team1 = MeetsSpecialHandThreshold(time01Point, modalidade);
  const bool team2 = MeetsSpecialHandThreshold(time02Point, modalidade);
  if (interfaceController) interfaceController->SetTextTrucar(team1 || team2 ? "---" : "Trucar");
  if (team1 == team2) return false;
  teamOnze = team1 ? 1 : 2;
  if (observer()) observer()->OnSpecialHandOffered(teamOnze);
  if (teamOnze == 1) ShowSpecialHandPanel();
  StartTask(WaitingMaoOnze());
  return true;
}

void TrucoController::ShowSpecialHandPanel() {
  if (!interfaceController) return;
  interfaceController->panelOnze->SetActive(true);
  FillSpecialHandPanel();
}

bool TrucoController::LocalTeamFacesSpecialHand() const {
  const int modalidade = settings().modalidade;
  return MeetsSpecialHandThreshold(time01Point, modalidade) && !MeetsSpecialHandThreshold(time02Point, modalidade);
}

void TrucoController::FillSpecialHandPanel() {
  if (!interfaceController) return;
  InterfaceController& ui = *interfaceController;
  const bool mineiro = settings().modalidade == MINEIRO;
  ui.txtMaoDezOnze->text = mineiro ? "MAO DE DEZ" : "MAO DE ONZE";
  ui.panelOnzeButton01->gameObject()->SetActive(true);
  ui.panelOnzeButton02->gameObject()->SetActive(true);
  ui.panelOnzeVira->SetActive(!mineiro);
  if (!mineiro) ui.imgOnzeVira->sprite = CardImage(manilhaGame.Number, manilhaGame.Suit);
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

engine::Task TrucoController::WaitingMaoOnze() {
  if (interfaceController) interfaceController->panelWaitingOnze->SetActive(true);
  co_await engine::WaitForSeconds(1);
  BotsAnwerMaoOnze();
  Debug::Log("WaitingMaoOnze");
  do {
    co_await engine::WaitForSeconds(0.5);
  } while (!HasEveryoneAnswer11Hand());
  LogMaoOnze();
  const bool play = GetAllAnswer11Hand().value_or(false);
  Debug::Log(std::string("answers11Hand=") + (play ? "true" : "false"));
  if (interfaceController) {
    interfaceController->panelOnze->SetActive(false);
    interfaceController->panelOnzeButton01->gameObject()->SetActive(false);
    interfaceController->panelOnzeButton02->gameObject()->SetActive(false);
    interfaceController->panelWaitingOnze->SetActive(false);
  }
  if (observer()) observer()->OnSpecialHandResult(teamOnze, play);
  if (play) {
    tentoPartida = SpecialHandValue(settings().qntPlayers, settings().modalidade);
    ResetAnswers11Hand();
    StartGame();
    co_return;
  }
  PlayerBehaviour* refused = GetRefused11HandPlayer();
  // This task is among those stopped: nothing below may wait.
  StopAllTasks();
  if (buttonsController) buttonsController->CloseAllBalloons(0);
  canStartGame = false;
  timeVencedor = refused ? refused->GetOtherTeam() : (teamOnze == 1 ? 2 : 1);
  ResetAnswers11Hand();
  AddPointsEndRound();
}

void TrucoController::BotsAnwerMaoOnze() {
  for (size_t i = 1; i < players.size(); ++i)
    if (players[i]->idTeam == teamOnze) players[i]->BotAnswerDecide11Hand(true);
}

bool TrucoController::HasEveryoneAnswer11Hand() const {
  for (PlayerBehaviour* seat : players)
    if (seat->idTeam == teamOnze && !seat->decide11Hand.has_value()) return false;
  return true;
}

std::optional<bool> TrucoController::GetAllAnswer11Hand() const {
  bool all = true;
  for (PlayerBehaviour* seat : players) {
    if (seat->idTeam != teamOnze) continue;
    if (!seat->decide11Hand.has_value()) return std::nullopt;
    all = all && *seat->decide11Hand;
  }
  return all;
}

PlayerBehaviour* TrucoController::GetRefused11HandPlayer() const {
  for (PlayerBehaviour* seat : players)
    if (seat->idTeam == teamOnze && seat->decide11Hand.has_value() && !*seat->decide11Hand) return seat;
  return nullptr;
}

void TrucoController::ResetAnswers11Hand() {
  for (PlayerBehaviour* seat : players) seat->decide11Hand.reset();
}

void TrucoController::LogMaoOnze() const {
  std::string line = "GetAllAnswer11Hand ";
  for (PlayerBehaviour* seat : players) {
    if (seat->idTeam != teamOnze) continue;
    line += " player=" + seat->internalName + " 11hand=" +
            (seat->decide11Hand.has_value() ? (*seat->decide11Hand ? "true" : "false") : "none");
  }
  Debug::Log(line);
}

// --- results ------------------------------------------------------------------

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

namespace truco {

void TrucoController::ProcessBotsCards() { CheckBotsCards(); }

std::vector<SeatCards> TrucoController::SeatCardsOfTable() const {
  std::vector<SeatCards> seats;
  for (const PlayerBehaviour* seat : players) {
    SeatCards s;
    s.cardCount = int(std::min<size_t>(seat->pCards.size(), 3));
    for (int i = 0; i < s.cardCount; ++i) s.cards[i] = seat->pCards[i].value;
    s.botAgressivo = seat->botAgressivo;
    seats.push_back(s);
  }
  return seats;
}

void TrucoController::CheckBotsCards() {
  engine::Debug::Log("CheckBotsCards");
  const std::vector<bool> result = BotRules::CheckBotsCards(SeatCardsOfTable(), jogadorComecou);
  for (size_t i = 0; i < players.size() && i < result.size(); ++i) players[i]->botAgressivo = result[i];
  if (observer()) observer()->OnAggressiveness(handNumber_, FinishedTricks() + 1, result);
}

}  // namespace truco

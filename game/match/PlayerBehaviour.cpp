#include "game/match/PlayerBehaviour.h"

#include <algorithm>
#include <string>

#include "game/economy/Itens.h"
#include "game/match/BalloonController.h"
#include "game/match/ButtonsController.h"
#include "game/match/CardSettings.h"
#include "game/match/rules/CardStrength.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Debug;

void PlayerBehaviour::Awake() {
  if (!trucoController) trucoController = engine::FindObjectOfType<TrucoController>();
  if (!interfaceController) interfaceController = engine::FindObjectOfType<InterfaceController>();
}

// --- playing -----------------------------------------------------------------

void PlayerBehaviour::UseCard(Card card, bool proximaRodada) {
  Debug::Log("UseCard card=" + card.GetCardStr() + " player=" + internalName);
  TrucoController& tc = *trucoController;
  if (IsLocal()) {
    tc.playerJogou = true;
    if (tc.playerCobrindo) {
      tc.cobrirCarta = true;
      tc.playerCobrindo = false;
      tc.time01cobriu = true;
      if (interfaceController) interfaceController->CheckPlayerCobrindo();
    }
  }
  trucoChecado = false;
  canDrop = false;
  CallUseCard(card, proximaRodada);
  RemoveCard(card.Number, card.Suit);
}

void PlayerBehaviour::CallUseCard(Card card, bool proximaRodada) {
  TrucoController& tc = *trucoController;
  const bool covered = TrucoController::IsOnline() ? tc.cobrirCarta : tc.cobrirCarta && card.idPlayer == 1;
  if (covered) card.value = 0;
  tc.PlayCardIntoTrick(card, proximaRodada);
}

void PlayerBehaviour::RemoveCard(int number, int suit) {
  const size_t before = pCards.size();
  std::erase_if(pCards, [&](const Card& c) { return c.Number == number && c.Suit == suit; });
  const size_t removed = before - pCards.size();
  if (removed != 1) Debug::Log("__Error: removed wrong card number! removed=" + std::to_string(removed));
  if (IsLocal() && trucoController) {
    auto& mine = trucoController->listCardsOnMyHand;
    for (auto it = mine.begin(); it != mine.end(); ++it) {
      engine::Object* o = it->get();
      auto* settings = o ? o->GetComponent<CardSettings>() : nullptr;
      if (settings && settings->card.Number == number && settings->card.Suit == suit) {
        engine::Object::Destroy(o);
        mine.erase(it);
        break;
      }
    }
  }
  if (!listCardsOnHandObjs.empty()) {
    if (auto* o = listCardsOnHandObjs.back().get()) engine::Object::Destroy(o);
    listCardsOnHandObjs.pop_back();
  }
  OrderCards();
}

void PlayerBehaviour::OrderCards() {
  std::stable_sort(pCards.begin(), pCards.end(), [](const Card& a, const Card& b) { return a.value < b.value; });
  UpdateManilhaFlags();
}

void PlayerBehaviour::UpdateManilhaFlags() {
  haveOuro = haveEspada = haveCopas = haveZap = false;
  for (const Card& c : pCards) {
    haveOuro |= c.value == kManilhaOuros;
    haveEspada |= c.value == kManilhaEspadas;
    haveCopas |= c.value == kManilhaCopas;
    haveZap |= c.value == kZap;
  }
}

void PlayerBehaviour::UseFirstCardPlayer() {
  if (pCards.empty()) {
    Debug::Log("Error: UseFirstCardPlayer failed");
    return;
  }
  UseCard(pCards[0], true);
}

void PlayerBehaviour::Correr() {
  TrucoController& tc = *trucoController;
  if (tc.buttonsController) tc.buttonsController->CloseAllBalloons(0);
  PlayVoice(6);
  Say("Tô fora!", 3);
  tc.canStartGame = false;
  tc.timeVencedor = GetOtherTeam();
  if (tc.observer()) tc.observer()->OnRun(idPlayer, idTeam);
  if (tc.buttonsController) tc.buttonsController->StopAllTasks();
  tc.StartContinueGame(0);
}

std::array<std::string, 3> PlayerBehaviour::GetCards() const {
  std::array<std::string, 3> out;
  for (size_t i = 0; i < 3 && i < pCards.size(); ++i) out[i] = pCards[i].GetCardStr();
  return out;
}

std::string PlayerBehaviour::GetCardsStr() const {
  auto cards = GetCards();
  return cards[0] + "|" + cards[1] + "|" + cards[2];
}

// --- talk and signals ------------------------------------------------------

void PlayerBehaviour::Say(const std::string& text, float seconds) {
  if (ballonController) ballonController->SendMesssageBalloon(text, seconds);
}

void PlayerBehaviour::PlayVoice(int idVoice) {
  // Clip choice draws from the looks' source, so voices never shift the rules' draws.
  pi.PlayVoice(idVoice, trucoController->settings().modalidade, trucoController->animationRandom());
  if (interfaceController) interfaceController->PlayVoice(idPlayer, idVoice);
}

void PlayerBehaviour::Sinal(int idSinal) {
  if (ballonController) ballonController->SendSinalBalloon(idSinal, 3);
}

engine::TaskHandle PlayerBehaviour::StartCheckSinal() { return StartTask(CheckSinal()); }

engine::Task PlayerBehaviour::CheckSinal() {
  co_await engine::WaitForSeconds(trucoController->animationRandom().Range(4, 10));
  const std::pair<bool, int> signals[] = {{haveOuro, 4}, {haveEspada, 3}, {haveCopas, 2}, {haveZap, 1}};
  for (auto [have, id] : signals) {
    if (!have) continue;
    Sinal(id);  // shown for 3 s; the next one follows 2 s later
    co_await engine::WaitForSeconds(2);
  }
}

// --- truco and the special hand --------------------------------------------

void PlayerBehaviour::Truco(bool showPcoDialogs, bool voiceAndText) {
  TrucoController& tc = *trucoController;
  tc.trucoTeam = idTeam;
  const std::string call(TrucoTextValue(tc.trucoId, trucoController->settings().modalidade));
  if (voiceAndText) {
    PlayVoice(std::min(tc.trucoId, 3));
    Say(call, 3);
  }
  if (tc.observer()) tc.observer()->OnTrucoCall(idPlayer, tc.trucoId, call);
  if (showPcoDialogs) tc.PcoCardsCheck();
  if (tc.buttonsController) tc.buttonsController->ShowTrucoPanel();
}

void PlayerBehaviour::AnswerTruco(int answer) {
  pedidoTruco = answer;
  if (answer == 0) {
    PlayVoice(6);
    Say("Tô fora!", 3);
  } else if (answer == 1) {
    PlayVoice(7);
    Say("Desce marreco!", 3);
  } else if (answer == 2) {
    PlayVoice(std::min(trucoController->trucoId, 3));
    Say(std::string(TrucoTextValue(trucoController->trucoId, trucoController->settings().modalidade)), 3);
  }
}

void PlayerBehaviour::ShowPodeTrucar() {
  if (trucoController && trucoController->observer()) trucoController->observer()->OnProposal(idPlayer);
  PlayVoice(8);
  Say("Vamos Trucar?", 999);
  if (interfaceController) interfaceController->panelTrucarPco->SetActive(true);
}

void PlayerBehaviour::Decide11Hand(bool acceptHand, bool playVoiceAndText) {
  Debug::Log("Decide11Hand player=" + internalName + " previous=" +
             (decide11Hand.has_value() ? (*decide11Hand ? "true" : "false") : "none"));
  decide11Hand = acceptHand;
  if (trucoController && trucoController->observer())
    trucoController->observer()->OnSpecialHandDecision(idPlayer, acceptHand);
  if (!playVoiceAndText) return;
  if (acceptHand) {
    Say("Vamos jogar!", 3);
    PlayVoice(7);
  } else {
    PlayVoice(6);
    Say("Melhor Não", 3);
  }
}

// --- seat display ----------------------------------------------------------

void PlayerBehaviour::UpdatePlayerUIPredefined(int idAvatar, const std::string& nicknameToUse, int idAvatarBot,
                                               bool moldura) {
  avatarId_ = idAvatar;
  shownName_ = nicknameToUse.empty() ? Itens::GetPcoDefinition(idAvatar + 1).name : nicknameToUse;
  internalName = shownName_;
  if (txtPlayerName) txtPlayerName->text = shownName_;
  (void)idAvatarBot;  // the picture list of human-looking bots comes with the art
  UpdateMoldura(moldura);
}

void PlayerBehaviour::UpdatePlayerUI(int idAvatar, const std::string& nickname, int level,
                                     const std::string& urlAvatar, bool moldura) {
  avatarId_ = idAvatar;
  internalName = Itens::GetPcoDefinition(idAvatar + 1).name;
  shownName_ = nickname;
  if (txtPlayerName) txtPlayerName->text = nickname;
  UpdateMoldura(moldura);
  (void)level;
  (void)urlAvatar;  // downloaded by the avatar loader when the screen has one
}

void PlayerBehaviour::UpdateMoldura(bool moldura) {
  if (!imgMoldura) return;
  imgMoldura->color = moldura ? engine::Color::Yellow()
                      : idTeam == 1 ? engine::Color::Rgb8(40, 110, 230)
                                    : engine::Color::Rgb8(220, 40, 40);
}

}  // namespace truco

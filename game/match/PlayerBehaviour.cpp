#include "game/match/PlayerBehaviour.h"

#include <string>

#include "game/economy/Itens.h"
#include "game/match/rules/CardStrength.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Debug;

void PlayerBehaviour::Awake() {
  if (!trucoController) trucoController = engine::FindObjectOfType<TrucoController>();
}

// --- the hand as the seat shows it ---------------------------------------------

std::array<std::string, 3> PlayerBehaviour::GetCards() const {
  std::array<std::string, 3> out;
  if (!trucoController || idPlayer < 1 || idPlayer > kMaxSeats) return out;
  const TrucoSeat& hand = trucoController->state().seats[idPlayer - 1];
  for (int i = 0; i < 3 && i < hand.cardCount; ++i) out[i] = hand.pCards[i].GetCardStr();
  return out;
}

std::string PlayerBehaviour::GetCardsStr() const {
  auto cards = GetCards();
  return cards[0] + "|" + cards[1] + "|" + cards[2];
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

#pragma once
// One seat at the table as the screen shows it: the local player (seat 1)
// or a bot. Holds the seat's card backs and balloon (the view makes them
// and talks through them) and carries a test's script for a bot seat; what
// the seat holds and decides is in the controller's state, and the bots'
// choices come from BotSeatSource. Main thread only.

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/PlayerInterface.h"
#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Object;
class Image;
class Text;
}  // namespace engine

namespace truco {

class SearchBot;
class TrucoController;
class BalloonController;

class PlayerBehaviour : public engine::Component {
 public:
  int idPlayer = 0;
  int idTeam = 0;
  engine::Object* playerTurn = nullptr;
  engine::Text* txtPlayerName = nullptr;
  engine::Image* imgPatente = nullptr;
  engine::Image* imgPlayer = nullptr;
  engine::Image* imgMoldura = nullptr;
  engine::Object* rectCheatCards = nullptr;
  engine::Object* rectCardsHand = nullptr;
  std::vector<engine::Ref<engine::Object>> listCardsOnHandObjs;
  BalloonController* ballonController = nullptr;
  PlayerInterface pi;

  TrucoController* trucoController = nullptr;
  // The name used in logs and on the special-hand panel.
  std::string internalName;
  // A script that drives a bot seat instead of its rules (scripted hands and
  // replays): each turn takes the next entry, a card string to play or
  // "TRUCO" to call; each truco answer takes the next of scriptedAnswers.
  std::deque<std::string> scriptedPlays;
  std::deque<int> scriptedAnswers;
  // The difficult level's search, made at its first decision.
  std::shared_ptr<SearchBot> searchBot;

  void Awake() override;

  // --- the hand as the seat shows it ------------------------------------------
  int GetOtherTeam() const { return idTeam == 1 ? 2 : 1; }
  // The seat's cards in the state, in dealt order ("" past the hand's end).
  std::array<std::string, 3> GetCards() const;
  std::string GetCardsStr() const;
  bool IsLocal() const { return idPlayer == 1; }

  // --- seat display ------------------------------------------------------
  void UpdatePlayerUI(int idAvatar, const std::string& nickname, int level, const std::string& urlAvatar,
                      bool moldura);
  void UpdatePlayerUIPredefined(int idAvatar, const std::string& nicknameToUse, int idAvatarBot, bool moldura);
  void UpdateMoldura(bool moldura);
  const std::string& shownName() const { return shownName_; }
  int avatarId() const { return avatarId_; }

 private:
  std::string shownName_;
  int avatarId_ = 0;
};

}  // namespace truco

#pragma once
// One seat at the table as the controller drives it: the local player
// (seat 1) or a bot, its team, its voice and the name used in logs, and a
// test's script for a bot seat. What the seat holds and decides is in the
// controller's state, the bots' choices come from BotSeatSource, and what
// the seat shows belongs to the screen's view (SeatView). Main thread only.

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "game/audio/PlayerInterface.h"
#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"

namespace truco {

class SearchBot;
class TrucoController;

class PlayerBehaviour : public engine::Component {
 public:
  int idPlayer = 0;
  int idTeam = 0;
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

  // --- the seat's hand in the state ---------------------------------------------
  int GetOtherTeam() const { return idTeam == 1 ? 2 : 1; }
  // The seat's cards in the state, in dealt order ("" past the hand's end).
  std::array<std::string, 3> GetCards() const;
  std::string GetCardsStr() const;
  bool IsLocal() const;
  // On the team of this device's seat.
  bool IsAlly() const;
};

}  // namespace truco

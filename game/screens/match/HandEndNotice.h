#pragma once
// How the table announces a decided hand: the notification and the sound,
// chosen from what the rules decided (the rules themselves say neither).

#include <string_view>

#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"

namespace truco {

struct HandEndNotice {
  std::string_view message;
  bool hasSound = false;
  GameSounds sound = pointWin;
};

// For a decided hand (winner 0, 1 or 2); team 1 is the local player's.
HandEndNotice HandEndNoticeFor(const HandDecision& decision);

}  // namespace truco

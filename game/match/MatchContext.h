#pragma once
// What one match runs with, owned by its screen and shared by the match's
// components: its settings, its deck, the random sources of its rules and of
// its looks, where its results go, who watches it and the debug overlay.
// Two matches in one process share none of it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/match/Deck.h"
#include "game/match/MatchSettings.h"
#include "game/match/rules/TrucoState.h"
#include "platform/engine/core/Random.h"

namespace truco {

class MatchObserver;

// Where a match's results go (the local store and the backend in the client;
// nowhere headless). Unset functions do nothing.
struct MatchRewardSink {
  struct Balances {
    int coinsBefore = 0;
    int experienceBefore = 0;
  };
  // A win's coins and experience; returns the balances from before it.
  std::function<Balances(int goldBonus, int descBonus)> pay;
  std::function<void()> matchFinished;  // one more finished match
  std::function<void()> cupMatchWon;
};

class MatchContext {
 public:
  explicit MatchContext(MatchSettings s = {}) : settings(std::move(s)), deck(settings.modalidade) {}

  const MatchSettings settings;
  Deck deck;
  // The rules' draws (shuffles, covers, the bots' numbers), seeded by the
  // controller when it wakes; what only looks (card turns, voices, signal
  // delays) draws apart, so the art never shifts the rules.
  engine::Random rulesRandom;
  // The rules' seed, taken from outside (online, the one the table's master
  // shares); unset, the controller draws one from the engine and keeps it here.
  std::optional<std::uint64_t> rulesSeed;
  // The rules' config when it is not the settings' (online: the table's, with its person's seats).
  std::optional<MatchConfig> config;
  // The match from a state under way (an online client back at its table); unset, from the first deal.
  std::optional<TrucoState> startState;
  // The seat this device plays (online, its seat in the room's common
  // numbers): the table is shown turned so that this seat sits at the bottom.
  int localSeat = 1;
  // Who sits where online, by seat (index 0 seat 1); empty offline.
  struct SeatProfile {
    std::string nickname;
    int avatar = 0;
    int level = 1;
    bool bot = false;
  };
  std::vector<SeatProfile> seatProfiles;
  engine::Random looksRandom{0x7a11ce5ULL};
  MatchRewardSink rewards;
  MatchObserver* observer = nullptr;  // the simulator's log, tests; may be null
  // The debug overlay shows (TrucoDebug::Allowed); its forced results set
  // autoResult: the local player's next card ends the match.
  bool debugTools = false;
  bool autoResult = false;
};

}  // namespace truco

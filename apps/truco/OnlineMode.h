#pragma once
// `truco --headless --online --autoplay --server URL --data-dir D
//  [--room NAME | --quick] [--players N --variant V --best-of B] [--seed S]
//  [--time-scale K]`: signs in as the guest of its data directory, creates
// the named table or joins it (or plays a quick game), plays the whole match
// against the room service on the real clock sped up K times, and prints as
// its last line
//   result=win|lose games=A-B team=T seat=P humans=H bots=B pot=N
//   coins_before=X coins_after=Y match_digest=HEX divergences=0
//   rejoined=0|1 resynced=0|1 bot_turns=N
// (team and seat in the room's common numbers, coins as the backend holds
// them; bot_turns: decisions bots made for people's seats they took over).
// Exit 0 only when the match finished, the pot was settled and nothing
// diverged, or the client left at --quit-at as asked; otherwise the reason
// goes to stderr.
//
// Faults: `--drop-at hand=H[,trick=T]` cuts the connection when that trick
// is under way, `--continue` comes back through the continue flow (or, on
// its own, takes back this account's seat at --room), `--quit-at hand=H`
// leaves the match for good, its stake left in the pot.

#include <cstdint>
#include <string>

#include "game/match/rules/MatchConfig.h"

namespace truco {

struct OnlineModeOptions {
  std::string room;
  bool quick = false;
  MatchConfig config;
  std::uint64_t seed = 1;
  double timeScale = 1;
  std::string logPath;
  int dropHand = 0, dropTrick = 1;
  bool continueAfterDrop = false;
  int quitHand = 0;
};

class OnlineMode {
 public:
  // Empty when the options can be played; otherwise why not.
  static std::string Validate(const OnlineModeOptions& options);
  // "hand=H" or, with trick, "hand=H,trick=T" (1-based); false when malformed.
  static bool ParseAt(const std::string& text, int& hand, int* trick);
  static int Run(const OnlineModeOptions& options);
};

}  // namespace truco

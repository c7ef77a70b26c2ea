#pragma once
// `truco --headless --online --autoplay --server URL --data-dir D
//  [--room NAME | --quick] [--players N --variant V --best-of B] [--seed S]
//  [--time-scale K]`: signs in as the guest of its data directory, creates
// the named table or joins it (or plays a quick game), plays the whole match
// against the room service on the real clock sped up K times, and prints as
// its last line
//   result=win|lose games=A-B team=T seat=P humans=H bots=B pot=N
//   coins_before=X coins_after=Y match_digest=HEX divergences=0
// (team and seat in the room's common numbers, coins as the backend holds
// them). Exit 0 only when the match finished, the pot was settled and
// nothing diverged; otherwise the reason goes to stderr.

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
};

class OnlineMode {
 public:
  // Empty when the options can be played; otherwise why not.
  static std::string Validate(const OnlineModeOptions& options);
  static int Run(const OnlineModeOptions& options);
};

}  // namespace truco

#include "game/online/ContinueOffer.h"

#include <chrono>

#include "game/state/Prefs.h"
#include "game/util/WallClock.h"

namespace truco {

std::string ContinueOffer::Room() {
  if (!Prefs::HasGameStarted()) return {};
  const std::string room = Prefs::GetGameRoom();
  const auto since = WallClock::Now() - Prefs::GetGameStartedTime();
  // A loss "in the future" is a clock that moved back: not offered either.
  if (room.empty() || since < std::chrono::milliseconds(0) ||
      since >= std::chrono::milliseconds(std::int64_t(kSeconds * 1000)))
    return {};
  return room;
}

double ContinueOffer::SecondsLeft() {
  if (Room().empty()) return 0;
  const auto since = WallClock::Now() - Prefs::GetGameStartedTime();
  return kSeconds - std::chrono::duration<double>(since).count();
}

void ContinueOffer::Clear() { Prefs::SetGameStarted(false); }

}  // namespace truco

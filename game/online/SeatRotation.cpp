/*
 * Shifts seat numbers by this client's position and wraps them once round the table, so inputs
 * must already be valid seats.
 */
#include "game/online/SeatRotation.h"

namespace truco {

int SeatRotation::RotateNumber(int pos) const {
  // With 4 seats and this client at 3, server 3 becomes 1 and server 1 gives -1, then 3.
  const int d = pos - p_ + 1;
  return d > 0 ? d : d + n_;
}

int SeatRotation::RotateNumberInverse(int pos) const {
  const int s = pos + p_ - 1;
  return s <= n_ ? s : s - n_;
}

int SeatRotation::RotateIndex(int j) const {
  const int d = j - p_ + 1;
  // Indices start at 0, so 0 is a valid result here and does not wrap.
  return d >= 0 ? d : d + n_;
}

int SeatRotation::RotateIndexInverse(int j) const {
  const int s = j + p_ - 1;
  return s < n_ ? s : s - n_;
}

int SeatRotation::RotateTeam(int team) const {
  if (SameTeamAsServer()) return team;
  return team == 1 ? 2 : team == 2 ? 1 : team;
}

std::vector<int>& SeatRotation::RotateTeams(std::vector<int>& teams) const {
  for (int& t : teams) t = RotateTeam(t);
  return teams;
}

}  // namespace truco

#pragma once
// The arithmetic between the room's common seat numbers (server positions,
// the same on every client) and one client's own frame (local positions,
// where the client's seat is always 1). N seats, P the server position of
// this client's seat; odd numbers are team 1 in either frame. The team
// conversions are their own inverse: one call converts both ways.

#include <vector>

namespace truco {

class SeatRotation {
 public:
  SeatRotation(int seats, int myServerPos) : n_(seats), p_(myServerPos) {}

  int Seats() const { return n_; }
  int PosServer() const { return p_; }

  // Server number (1..N) to local number, and back.
  int RotateNumber(int pos) const;
  int RotateNumberInverse(int pos) const;
  // The same on 0-based indices.
  int RotateIndex(int j) const;
  int RotateIndexInverse(int j) const;

  // Local team 1 is server team 1 (P is odd).
  bool SameTeamAsServer() const { return p_ % 2 == 1; }
  // 1 <-> 2 when the frames differ; any other value (0: no team) unchanged.
  int RotateTeam(int team) const;
  // In place; returns the same list.
  std::vector<int>& RotateTeams(std::vector<int>& teams) const;
  // Exchange of the two teams' values (scores) between the frames.
  template <class T>
  T DecideTeam1Value(T team1, T team2) const {
    return SameTeamAsServer() ? team1 : team2;
  }
  template <class T>
  T DecideTeam2Value(T team1, T team2) const {
    return SameTeamAsServer() ? team2 : team1;
  }

 private:
  int n_;
  int p_;
};

}  // namespace truco

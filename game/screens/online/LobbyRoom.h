#pragma once
// One table of the lobby's list as the screens read it: the lobby-visible
// properties of a room, with the defaults a table that misses one gets.

#include <cstdint>
#include <string>

#include "platform/rooms/client/RoomInfo.h"

namespace truco {

struct LobbyRoom {
  std::string name;
  std::string creator;  // "player"
  int avatar = 0;
  int current = 0;  // "CurrentPlayers"
  int maxPlayers = 0;
  int melhorDe = 1;
  int modalidade = 1;
  bool worldcup = false;
  bool started = false;
  bool open = true;

  static LobbyRoom From(const rooms::RoomInfo& info);
  bool Full() const { return current >= maxPlayers; }
  std::int64_t Stake() const { return std::int64_t(melhorDe) * 100; }
  int SeatsPerTeam() const { return maxPlayers / 2; }
  // "Paulista", "Paulista limpo", "Mineiro".
  static std::string VariantName(int modalidade);
};

}  // namespace truco

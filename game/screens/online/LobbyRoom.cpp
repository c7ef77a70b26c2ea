/*
 * Turns a room's property map into plain fields, so the screens need not look up keys or handle
 * absent ones.
 */
#include "game/screens/online/LobbyRoom.h"

#include "game/match/rules/Card.h"
#include "game/online/OnlineKeys.h"

namespace truco {

LobbyRoom LobbyRoom::From(const rooms::RoomInfo& info) {
  using namespace online;
  // A missing key yields an empty Value, and the conversion at the call then supplies the default.
  auto prop = [&](const char* key) {
    auto it = info.customProperties.find(key);
    return it == info.customProperties.end() ? rooms::Value() : it->second;
  };
  LobbyRoom r;
  r.name = info.name;
  r.creator = prop(kPlayer).AsText();
  r.avatar = prop(kAvatar).AsInt(0);
  r.current = prop(kCurrentPlayers).AsInt(0);
  r.maxPlayers = info.maxPlayers;
  r.melhorDe = prop(kMelhorDe).AsInt(1);
  r.modalidade = prop(kModalidade).AsInt(PAULISTA_SUJO);
  r.worldcup = prop(kWorldCup).AsBool();
  r.started = prop(kGameStarted).AsBool();
  // A room dropped from the list counts as closed even if its info still says open.
  r.open = info.isOpen && !info.removedFromList;
  return r;
}

// Unknown numbers get the same name as PAULISTA_SUJO, the default that From uses.
std::string LobbyRoom::VariantName(int modalidade) {
  switch (modalidade) {
    case PAULISTA_LIMPO: return "Paulista limpo";
    case MINEIRO: return "Mineiro";
    default: return "Paulista";
  }
}

}  // namespace truco

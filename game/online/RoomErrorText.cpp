/*
 * Turns an error code of the room service into the sentence a player reads. The lookup is exact,
 * so a code differing in case or spelling gets the general sentence at the end.
 */
#include "game/online/RoomErrorText.h"

#include <map>

namespace truco {

std::string RoomErrorText::Of(const std::string& code) {
  // Built once, at the first call, and shared by later ones.
  static const std::map<std::string, std::string> kTexts = {
      {"room_not_found", "Esta mesa não existe mais."},
      {"room_full", "A mesa está cheia."},
      {"room_closed", "A mesa já começou ou foi fechada."},
      {"name_taken", "Já existe uma mesa com esse nome."},
      {"not_member", "Você não tem mais lugar nesta mesa."},
      {"rate_limited", "Muitos pedidos seguidos. Espere um pouco e tente de novo."},
      {"limit_rooms", "O servidor está cheio de mesas. Tente mais tarde."},
      {"limit_account_rooms", "Você já abriu mesas demais."},
      {"directory_unavailable", "O servidor está indisponível. Tente mais tarde."},
      {"bad_ticket", "Sua sessão expirou. Entre de novo."},
      {"bad_version", "Atualize o jogo para jogar online."},
      {"not_authenticated", "Entre com sua conta para continuar."},
  };
  const auto it = kTexts.find(code);
  // A code without an entry still gives a readable text, never an empty one.
  return it != kTexts.end() ? it->second : "O servidor de salas recusou o pedido.";
}

}  // namespace truco

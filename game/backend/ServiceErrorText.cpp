/*
 * Turns a backend error code into the Portuguese sentence shown to the player. Both overloads end
 * in one switch, where codes that call for the same reaction share a sentence. The switch has no
 * default, so a value without a case leaves it and gets the general server error at the end. The
 * result is therefore never empty, and callers can show it unchecked.
 */
#include "game/backend/ServiceErrorText.h"

#include "platform/cloud/client/BackendTypes.h"

namespace truco {

using cloud::ErrorCode;

std::string ServiceErrorText::Of(ErrorCode code) {
  switch (code) {
    // Three ways a request can be malformed share one sentence, since the player can do nothing
    // different about them.
    case ErrorCode::InvalidRequest:
    case ErrorCode::InvalidJson:
    case ErrorCode::InvalidKey:
      return "O servidor recusou o pedido.";
    case ErrorCode::BodyTooLarge:
      return "O pedido é grande demais.";
    case ErrorCode::UnknownRoute:
    case ErrorCode::MethodNotAllowed:
      return "O servidor não oferece isso a esta versão do jogo.";
    // Kept apart from SessionExpired below: this text asks the player to sign in, the other says
    // that an earlier session ended.
    case ErrorCode::NotAuthenticated:
      return "Entre com sua conta para continuar.";
    case ErrorCode::SessionExpired:
      return "Sua sessão expirou. Entre de novo.";
    case ErrorCode::NotPermitted:
      return "Sua conta não tem permissão para isso.";
    case ErrorCode::AccountNotFound:
      return "Conta não encontrada.";
    case ErrorCode::InvalidCredential:
      return "Não foi possível confirmar sua conta. Entre de novo.";
    case ErrorCode::InvalidDisplayName:
      return "Este nome não pode ser usado. Escolha outro.";
    case ErrorCode::ValueTooLarge:
      return "O texto é longo demais.";
    case ErrorCode::TooManyKeys:
      return "Há dados demais guardados nesta conta.";
    case ErrorCode::CurrencyNotFound:
      return "Moeda desconhecida.";
    case ErrorCode::InsufficientFunds:
      return "Moedas insuficientes.";
    case ErrorCode::AmountOutOfRange:
      return "Valor fora do permitido.";
    case ErrorCode::ClientGrantsDisabled:
      return "O servidor não aceita este crédito.";
    // A reused id is reported as a request already made, not as a failure to try again.
    case ErrorCode::ChangeIdReused:
    case ErrorCode::PurchaseIdReused:
      return "Este pedido já foi feito.";
    case ErrorCode::CatalogNotFound:
    case ErrorCode::ItemNotFound:
      return "Item não encontrado na loja.";
    case ErrorCode::WrongPrice:
      return "O preço mudou. Abra a loja de novo.";
    case ErrorCode::ItemInstanceNotFound:
      return "Item não encontrado no seu inventário.";
    // Both cases mean that the item cannot be opened, so the player needs no distinction between
    // them.
    case ErrorCode::ItemNotConsumable:
    case ErrorCode::NotAPack:
      return "Este item não pode ser aberto.";
    case ErrorCode::NoRemainingUses:
      return "Este item já foi usado.";
    // A missing statistic and a closed version both read as this week's ranking being closed.
    case ErrorCode::StatisticNotFound:
    case ErrorCode::StatisticVersionClosed:
      return "O ranking desta semana já fechou.";
    case ErrorCode::IdentityAlreadyLinked:
      return "Esta conta já está ligada a outro jogador.";
    case ErrorCode::AccountNotLinked:
      return "Esta conta não está ligada.";
    // Concerns the player's own account, which would lose its last way in; IdentityIsOnlySignIn
    // below speaks of the other account.
    case ErrorCode::LastIdentity:
      return "É a única forma de entrar na sua conta; não pode ser desligada.";
    case ErrorCode::TooManyRequests:
      return "Muitos pedidos seguidos. Espere um pouco e tente de novo.";
    case ErrorCode::SupportMailboxFull:
      return "A caixa de mensagens do suporte está cheia. Tente mais tarde.";
    case ErrorCode::StakeMismatch:
      return "A aposta não confere com a da mesa.";
    case ErrorCode::MatchClosed:
      return "Esta partida já começou ou terminou.";
    case ErrorCode::NotStaked:
      return "Você não apostou nesta partida.";
    case ErrorCode::TooManyOpenMatches:
      return "Você tem partidas demais em aberto.";
    case ErrorCode::ReportChanged:
      return "O resultado enviado não confere com o anterior.";
    case ErrorCode::DeviceIdentityTaken:
      return "Este aparelho já entra em outra conta.";
    case ErrorCode::IdentityIsOnlySignIn:
      return "É a única forma de entrar na outra conta; entre nela.";
    case ErrorCode::SessionRevoked:
      return "Sua conta foi aberta em outro aparelho.";
    case ErrorCode::ReadOnlyKey:
      return "Este dado não pode ser mudado.";
    case ErrorCode::NotForSale:
      return "Este item não está à venda.";
    case ErrorCode::RewardNotReady:
      return "O prêmio ainda não está disponível.";
    case ErrorCode::RewardTokenInvalid:
      return "Este prêmio não vale mais.";
    case ErrorCode::RewardTokenUsed:
      return "Este prêmio já foi pego.";
    case ErrorCode::RewardLimitReached:
      return "Você chegou ao limite de prêmios por agora.";
    case ErrorCode::CupNotFound:
      return "Copa não encontrada.";
    case ErrorCode::CupTooFast:
      return "A copa terminou rápido demais para valer.";
    case ErrorCode::ServiceUnavailable:
      return "O servidor está indisponível. Tente mais tarde.";
    // Same sentence as the fallback after the switch; change both together to keep them alike.
    case ErrorCode::Internal:
      return "Houve um erro no servidor. Tente mais tarde.";
    // The one text that sends the player to check the connection; ServiceUnavailable above blames
    // the server instead.
    case ErrorCode::NetworkError:
      return "O servidor não respondeu. Verifique sua conexão.";
  }
  // Reached by a value that matches no case, for example a number cast to ErrorCode. Leaving out a
  // default also lets compilers warn when a new enumerator has no case here.
  return "Houve um erro no servidor. Tente mais tarde.";
}

// Only the code is used, so the service's own message cannot reach the screen through this call.
std::string ServiceErrorText::Of(const cloud::ServiceError& error) { return Of(error.code); }

}  // namespace truco

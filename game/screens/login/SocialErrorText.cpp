/*
 * Translates the social layer's English reason into a Portuguese sentence through one fixed table,
 * searched from the top for an exact match. Sentences walks the same table, so a new row reaches
 * both methods.
 */
#include "game/screens/login/SocialErrorText.h"

#include <algorithm>

#include "platform/social/AccountPrompt.h"

namespace truco {

namespace {

struct Reason {
  const char* said;  // as the social layer words it
  const char* shown;
};

constexpr const char* kCancelled = "Entrada cancelada.";
constexpr const char* kNoChooser = "Não há como escolher a conta neste aparelho.";
constexpr const char* kSlow = "O serviço de login não respondeu a tempo. Tente de novo.";
constexpr const char* kUnavailable = "O login com esta rede social não está disponível agora.";
constexpr const char* kUnreachable = "Não foi possível falar com o serviço de login. Verifique sua conexão.";
constexpr const char* kBadAnswer = "O serviço de login deu uma resposta inválida. Tente de novo.";
constexpr const char* kAccountUnread = "Não foi possível ler sua conta da rede social. Entre de novo.";

// Several reasons may share a sentence. The left side must equal the social layer's wording letter
// for letter: "Time Out" finds kSlow, while "time out" would fall through to kGeneral.
const Reason kReasons[] = {
    {social::AccountPrompt::kCancelled, kCancelled},
    {social::AccountPrompt::kNoOneToAsk, kNoChooser},
    {SocialErrorText::kTimeOut, kSlow},
    {"No identity provider configured", kUnavailable},
    {"Google sign-in is not initialised", kUnavailable},
    {"Could not reach the identity provider", kUnreachable},
    {"The identity provider gave an answer that cannot be read", kBadAnswer},
    {"The identity provider gave no credential", kBadAnswer},
    {"Access Token could not be retrieved", kAccountUnread},
    {"Not logged in to Facebook", kAccountUnread},
    {SocialErrorText::kNoData, kAccountUnread},
};

}  // namespace

std::string SocialErrorText::Of(const std::string& reason) {
  for (const Reason& r : kReasons)
    if (reason == r.said) return r.shown;
  return kGeneral;
}

std::vector<std::string> SocialErrorText::Sentences() {
  // The general sentence has no row of its own, so it is put in first. Repeats are found by
  // comparing text, which brings the eleven rows down to seven sentences, eight with the general
  // one.
  std::vector<std::string> all{kGeneral};
  for (const Reason& r : kReasons)
    if (std::find(all.begin(), all.end(), r.shown) == all.end()) all.emplace_back(r.shown);
  return all;
}

}  // namespace truco

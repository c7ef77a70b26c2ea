#pragma once
// What a player reads when a social sign-in or link fails before the backend
// had a say: the social layer's reasons are English words for the logs, so
// each becomes a Portuguese sentence, which the tables translate when it is
// drawn. A reason this does not know reads as the general sentence.

#include <string>
#include <vector>

namespace truco {

class SocialErrorText {
 public:
  static constexpr const char* kTimeOut = "Time Out";
  static constexpr const char* kNoData = "Failed Retrieve Facebook Data";
  static constexpr const char* kGeneral = "Não foi possível entrar com a rede social. Tente de novo.";

  static std::string Of(const std::string& reason);
  // Every sentence Of can give (the tables' test).
  static std::vector<std::string> Sentences();
};

}  // namespace truco

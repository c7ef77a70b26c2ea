#pragma once
// The contact button of the settings: a mail link to the support address,
// with a subject and a body that name the game, its version and the account.

#include <string>

namespace truco {

class EmailHelper {
 public:
  static constexpr const char* kProductName = "Truco";
  static inline std::string supportEmail = "suporte@truco.example.org";

  // The mailto address, escaped as a query string with "+" as "%20".
  static std::string SupportMailUrl(const std::string& accountId);
  static void OpenSupportEmail();
  static std::string Escape(const std::string& text);
};

}  // namespace truco

#pragma once
// The nickname check of the sign-in flow: empty text when the name is
// valid, else the message to show. Checked in order: empty, characters
// outside A-Z, a-z and 0-9, shorter than 3.

#include <string>

namespace truco {

class UsernameHelper {
 public:
  static constexpr const char* kEmpty = "Campos não podem estar vazios.";
  static constexpr const char* kCharacters = "Nome só pode conter caracteres A a Z e números de 1 a 9.";
  static constexpr const char* kTooShort = "Nome deve ter mínimo de 3 caracteres.";

  static std::string ValidateNickname(const std::string& nickname);
};

}  // namespace truco

/*
 * Checks characters before length, so "a_" gets the character message and "ab" the length one;
 * accented letters are refused too.
 */
#include "game/backend/UsernameHelper.h"

namespace truco {

std::string UsernameHelper::ValidateNickname(const std::string& nickname) {
  if (nickname.empty()) return kEmpty;
  for (char c : nickname) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return kCharacters;
  }
  if (nickname.size() < 3) return kTooShort;
  return {};
}

}  // namespace truco

/*
 * Checks a proposed account name character by character and returns the first reason against it,
 * or an empty string.
 */
#include "platform/social/AccountName.h"

namespace social {

std::string AccountName::Check(const std::string& name) {
  if (name.size() < 3 || name.size() > 25) return "A name has 3 to 25 characters";
  // Starting with a space lets the repeat test also catch a leading one.
  char previous = ' ';
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return "A name holds letters, digits and spaces only";
    if (c == ' ' && previous == ' ') return "A name does not start with or repeat spaces";
    previous = c;
  }
  if (previous == ' ') return "A name does not end with a space";
  return {};
}

}  // namespace social

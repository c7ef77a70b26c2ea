/*
 * Passes an account question to the installed asker, or answers at once with no choice when there
 * is none.
 */
#include "platform/social/AccountPrompt.h"

namespace social {

AccountPrompt::Asker AccountPrompt::Fixed(const std::string& name) {
  return [name](const AccountQuestion&, Answer answer) { answer(AccountChoice{name, true}); };
}

void AccountPrompt::Ask(const AccountQuestion& question, Answer answer) {
  if (!asker_) {
    answer(std::nullopt);
    return;
  }
  asker_(question, std::move(answer));
}

}  // namespace social

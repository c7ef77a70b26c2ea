/*
 * Appends named steps to two lists in calling order, dropping empty functions so that each stored
 * one can be called.
 */
#include "game/screens/login/SignInSteps.h"

namespace truco {

void SignInSteps::AddFetch(std::string name, Fetch fetch) {
  if (fetch) fetches_.push_back({std::move(name), std::move(fetch), {}});
}

void SignInSteps::AddCheck(std::string name, Check check) {
  if (check) checks_.push_back({std::move(name), {}, std::move(check)});
}

}  // namespace truco

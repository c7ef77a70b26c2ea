#include "game/screens/login/SignInSteps.h"

namespace truco {
namespace {

std::vector<SignInSteps::Named>& FetchList() {
  static std::vector<SignInSteps::Named> list;
  return list;
}

std::vector<SignInSteps::Named>& CheckList() {
  static std::vector<SignInSteps::Named> list;
  return list;
}

}  // namespace

void SignInSteps::AddFetch(std::string name, Fetch fetch) {
  if (fetch) FetchList().push_back({std::move(name), std::move(fetch), {}});
}

void SignInSteps::AddCheck(std::string name, Check check) {
  if (check) CheckList().push_back({std::move(name), {}, std::move(check)});
}

void SignInSteps::Clear() {
  FetchList().clear();
  CheckList().clear();
}

const std::vector<SignInSteps::Named>& SignInSteps::Fetches() { return FetchList(); }
const std::vector<SignInSteps::Named>& SignInSteps::Checks() { return CheckList(); }

}  // namespace truco

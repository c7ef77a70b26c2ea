#pragma once
// The record of one successful sign-in, converted from the backend's combined
// sign-in data by BackendManager::ConvertLoginData. Plain data.

#include <map>
#include <string>

namespace truco {

struct LoginData {
  std::string backendId;
  std::string nickname;  // empty when the profile or its name is missing
  std::string url;       // profile avatar address, empty when missing
  bool linked = false;   // a Facebook, Google or Game Center identity
  bool justCreated = false;
  int currency = 0;      // balance of "GO"
  std::string androidId;  // the account's device, empty when none
  std::map<std::string, std::string> userData;
  std::map<std::string, int> statsData;
  std::map<std::string, std::string> titleData;  // diagnostics only
};

}  // namespace truco

#pragma once
// Linking of device identifiers to the signed-in account. A device already
// on this account counts as linked, and unlinking an account that has no
// device counts as unlinked. Main thread only; callbacks may be absent.

#include <functional>
#include <string>

namespace truco {

class BackendLink {
 public:
  static constexpr const char* Tag = "BackendLink";
  static constexpr int kDeviceAlreadyLinked = 1119;
  static constexpr int kAccountNotLinked = 1014;

  // Forced: the device moves here from any other account.
  static void Link(const std::string& id, std::function<void()> succeed, std::function<void()> failed);
  static void Unlink(std::function<void()> succeed, std::function<void()> failed);
};

}  // namespace truco

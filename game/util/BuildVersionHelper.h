#pragma once
// The version the settings screen shows. The build number is the text
// resource "BuildInfo" (assets/resources/BuildInfo.txt, written by the
// release build); the application version is fixed at compile time.

#include <string>

namespace truco {

class BuildVersionHelper {
 public:
  // 0 when the resource is missing or not a whole number.
  static int GetBuildVersion();
  // "Versão " version " Build " number.
  static std::string GetBuildVersionInfo();
  static std::string ApplicationVersion();
};

}  // namespace truco

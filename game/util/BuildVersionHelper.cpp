/*
 * Builds the version text from a macro fixed at compile time and a text resource that is read
 * again on each call.
 */
#include "game/util/BuildVersionHelper.h"

#include "game/util/Resources.h"
#include "game/util/TextParse.h"

#ifndef TRUCO_APP_VERSION
// Used only when the build does not define the macro itself.
#define TRUCO_APP_VERSION "1.0.0"
#endif

namespace truco {

int BuildVersionHelper::GetBuildVersion() {
  auto text = Resources::LoadText("BuildInfo");
  if (!text) return 0;
  return TextParse::Int(*text).value_or(0);
}

std::string BuildVersionHelper::ApplicationVersion() { return TRUCO_APP_VERSION; }

std::string BuildVersionHelper::GetBuildVersionInfo() {
  return "Versão " + ApplicationVersion() + " Build " + std::to_string(GetBuildVersion());
}

}  // namespace truco

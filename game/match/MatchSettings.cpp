/*
 * Joins the rules config's own complaint and a check of the match kind into one message, with "; "
 * only between two problems.
 */
#include "game/match/MatchSettings.h"

namespace truco {

std::string MatchSettings::Validate() const {
  std::string problems = Config().Problem();
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (campanha != 0 && campanha != 2) add("campanha=" + std::to_string(campanha) + " (must be 0 or 2)");
  return problems;
}

}  // namespace truco

#include "game/util/StringUtils.h"

#include <cctype>

namespace truco {
namespace {

char Fold(char c, bool matchCase) {
  return matchCase ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// First position at or after `from` where `prefix` occurs; npos when none.
// A plain restart-on-mismatch scan would miss "const" in "cconst", so each
// candidate start is tried.
size_t FindPrefix(std::string_view target, std::string_view prefix, size_t from, bool matchCase) {
  if (prefix.empty()) return from;
  for (size_t i = from; i + prefix.size() <= target.size(); ++i) {
    size_t k = 0;
    while (k < prefix.size() && Fold(target[i + k], matchCase) == Fold(prefix[k], matchCase)) ++k;
    if (k == prefix.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> StringUtils::FindAll(std::string_view target, std::string_view prefix, char start,
                                              char end, bool matchCase) {
  std::vector<std::string> found;
  size_t pos = 0;
  while (pos <= target.size()) {
    const size_t at = FindPrefix(target, prefix, pos, matchCase);
    if (at == std::string_view::npos) break;
    const size_t open = target.find(start, at + prefix.size());
    if (open == std::string_view::npos) break;
    const size_t close = target.find(end, open + 1);
    if (close == std::string_view::npos) break;
    found.emplace_back(target.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return found;
}

}  // namespace truco

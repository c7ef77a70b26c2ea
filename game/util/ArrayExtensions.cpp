/*
 * Reads a list of ints from text such as "[1,2,3]", with or without the brackets, by trimming the
 * ends, cutting at the separator and parsing each piece.
 */
#include "game/util/ArrayExtensions.h"

#include <string>

#include "game/util/TextParse.h"
#include "platform/engine/core/Debug.h"

namespace truco {

std::vector<int> ArrayExtensions::ToArrayInt(std::string_view str, std::string_view separator) {
  std::vector<int> values;
  if (str.empty()) return values;
  if (str.front() == '[') str.remove_prefix(1);
  if (!str.empty() && str.back() == ']') str.remove_suffix(1);
  // Drops one trailing separator, so "1,2," gives two values and not a third, empty piece.
  if (!separator.empty() && str.size() >= separator.size() &&
      str.substr(str.size() - separator.size()) == separator)
    str.remove_suffix(separator.size());
  if (str.empty()) return values;

  std::vector<std::string_view> pieces;
  // An empty separator is found at every position without moving on, so the loop below would not
  // end.
  if (separator.empty()) {
    pieces.push_back(str);
  } else {
    size_t from = 0;
    while (true) {
      const size_t at = str.find(separator, from);
      pieces.push_back(str.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
      if (at == std::string_view::npos) break;
      from = at + separator.size();
    }
  }
  values.reserve(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto value = TextParse::Int(pieces[i]);
    if (!value) {
      engine::Debug::Log("ToArrayInt failed parse i=" + std::to_string(i) + " str=" + std::string(pieces[i]));
    }
    // A piece that fails to parse still takes its place as 0, so later values keep their index.
    values.push_back(value.value_or(0));
  }
  return values;
}

}  // namespace truco

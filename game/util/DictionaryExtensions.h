#pragma once
// Maps written as text for diagnostic lines.

#include <string>
#include <string_view>

#include "game/util/ValueText.h"

namespace truco {

class DictionaryExtensions {
 public:
  // "(key,value)" and the separator for every entry, in the map's order; the
  // separator follows the last entry too.
  template <class Map>
  static std::string ToStringValues(const Map& dict, std::string_view separator) {
    std::string text;
    for (const auto& [key, value] : dict) {
      text += '(';
      text += ValueText(key);
      text += ',';
      text += ValueText(value);
      text += ')';
      text += separator;
    }
    return text;
  }
};

}  // namespace truco

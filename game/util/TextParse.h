#pragma once
// Culture-independent parsing of single values out of text: what the readers
// of maps, lists and settings share. Surrounding blanks are allowed, nothing
// else is: "12", " -3 ", "+7" are integers; "1.5", "1e3" are numbers; "True",
// "false" are truth values.

#include <optional>
#include <string_view>

namespace truco {

class TextParse {
 public:
  static std::optional<int> Int(std::string_view text);
  static std::optional<float> Float(std::string_view text);
  // "True" or "False" in any letter case.
  static std::optional<bool> Bool(std::string_view text);

  static std::string_view Trim(std::string_view text);
};

}  // namespace truco

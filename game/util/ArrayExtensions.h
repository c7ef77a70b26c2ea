#pragma once
// Lists of integers written as text, as the backend's user data and the
// leaderboards carry them ("[1,2,3]", "1_2_3_").

#include <string_view>
#include <vector>

namespace truco {

class ArrayExtensions {
 public:
  // Drops one leading "[" and one trailing "]", then one trailing separator,
  // and splits on the separator keeping empty pieces. A piece that is not an
  // integer is logged and read as 0, so positions keep their meaning.
  static std::vector<int> ToArrayInt(std::string_view str, std::string_view separator);
};

}  // namespace truco

#pragma once
// Text scanning shared by the design-time tools.

#include <string>
#include <string_view>
#include <vector>

namespace truco {

class StringUtils {
 public:
  // The texts enclosed between `start` and `end` that follow each occurrence
  // of `prefix` in `target`, in order. The prefix is compared ignoring ASCII
  // letter case unless `matchCase`; `start` and `end` always exactly. After a
  // capture closes, the search for the prefix starts again; a capture never
  // closed yields nothing.
  static std::vector<std::string> FindAll(std::string_view target, std::string_view prefix, char start,
                                          char end, bool matchCase);
};

}  // namespace truco

#pragma once
// The one decoder of "a=1&b=x+y%21" texts (URL queries, HTML form bodies),
// over Boost.URL: '+' is a space, escapes are decoded, a later key replaces
// an earlier one, empty keys are dropped.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace net {

class FormFields {
 public:
  // Nothing when the text is malformed (a bad escape such as "%zz").
  static std::optional<std::map<std::string, std::string>> Parse(std::string_view text);
};

}  // namespace net

/*
 * Turns query or form text into a map of decoded names and values.
 */
#include "platform/net/FormFields.h"

#include <boost/url/parse_query.hpp>
#include <boost/url/params_view.hpp>

namespace net {

std::optional<std::map<std::string, std::string>> FormFields::Parse(std::string_view text) {
  const boost::urls::string_view view(text.data(), text.size());
  // Checked first because building a params_view from malformed text throws.
  if (!boost::urls::parse_query(view)) return std::nullopt;
  std::map<std::string, std::string> fields;
  boost::urls::encoding_opts options;
  options.space_as_plus = true;
  for (const auto& param : boost::urls::params_view(view, options)) {
    if (param.key.empty()) continue;
    // A bare "a" without '=' is stored as an empty string.
    fields[param.key] = param.has_value ? param.value : std::string();
  }
  return fields;
}

}  // namespace net

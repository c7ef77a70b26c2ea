/*
 * Reads headers, query parameters and the bearer token out of a request's plain fields, with
 * nothing cached between calls.
 */
#include "platform/net/HttpRequest.h"

#include <cctype>

#include "platform/net/FormFields.h"

namespace net {

std::string HttpRequest::Header(std::string_view name) const {
  std::string key(name);
  for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = headers.find(key);
  return it == headers.end() ? std::string() : it->second;
}

std::map<std::string, std::string> HttpRequest::QueryParams() const {
  // A malformed query gives an empty map, not an error.
  return FormFields::Parse(query).value_or(std::map<std::string, std::string>{});
}

std::string HttpRequest::BearerToken() const {
  std::string value = Header("authorization");
  constexpr std::string_view kPrefix = "Bearer ";
  // At 7 characters or fewer nothing follows the prefix; "bearer abc" gives "abc".
  if (value.size() <= kPrefix.size()) return {};
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(value[i])) !=
        std::tolower(static_cast<unsigned char>(kPrefix[i])))
      return {};
  }
  return value.substr(kPrefix.size());
}

}  // namespace net

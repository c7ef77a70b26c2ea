#pragma once
// A parsed HTTP request as route handlers see it: plain values, no Beast.

#include <map>
#include <string>
#include <string_view>

namespace net {

struct HttpRequest {
  std::string method;  // upper case, "GET", "POST"...
  std::string target;  // path only, without the query
  std::string query;   // raw text after '?', still percent-encoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;

  // Empty when absent; the name is matched case-insensitively.
  std::string Header(std::string_view name) const;
  // Decoded query parameters; a repeated name keeps its last value.
  std::map<std::string, std::string> QueryParams() const;
  // The bearer token of the Authorization header, or empty.
  std::string BearerToken() const;
};

}  // namespace net

#pragma once
// A response built by a route handler: plain values, no Beast. Error replies
// are made in one place (Error) so every service answers failures alike.

#include <map>
#include <string>
#include <string_view>

namespace net {

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::map<std::string, std::string> headers;  // extra headers to send

  static HttpResponse Json(int status, std::string body);
  static HttpResponse Text(int status, std::string body);
  // {"error":{"code":"<code>","message":"<message>"}}
  static HttpResponse Error(int status, std::string_view code, std::string_view message);
};

}  // namespace net

/*
 * Builds the replies route handlers return, with Json as the base of Error.
 */
#include "platform/net/HttpResponse.h"

#include <boost/json.hpp>

namespace net {

HttpResponse HttpResponse::Json(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HttpResponse HttpResponse::Text(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = std::move(body);
  return r;
}

// Boost.JSON does the quoting, so code and message may hold quotes or line breaks; the status goes
// into the HTTP reply, not the body.
HttpResponse HttpResponse::Error(int status, std::string_view code, std::string_view message) {
  boost::json::object error;
  error["code"] = code;
  error["message"] = message;
  boost::json::object root;
  root["error"] = std::move(error);
  return Json(status, boost::json::serialize(root));
}

}  // namespace net

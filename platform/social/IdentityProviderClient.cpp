/*
 * Puts three questions to the identity provider over HTTP under /idp/v1 and turns the JSON answers
 * into plain structs. Each public call builds a request for SendForObject, which counts it, sends
 * it and passes the result through Read. A 200 answer holding an object goes on to the call's own
 * lambda, which picks out the fields; other outcomes become a ProviderError. Pending callbacks
 * hold a weak handle and a shared counter instead of the client, so an answer may arrive after it
 * is destroyed.
 */
#include "platform/social/IdentityProviderClient.h"

#include <boost/json.hpp>

#include "platform/net/HttpClient.h"

namespace social {
namespace json = boost::json;

namespace {

// Comma and parentheses stay plain so that a field list such as "name,picture.height(128)" travels
// unchanged; a space becomes %20. The loop reads unsigned char because a negative char would index
// outside kHex.
std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == ',' || c == '(' || c == ')') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// A missing key and a value that is not a string both give "", so a caller that must tell them
// apart looks at the object itself, as Me does for the name.
std::string Text(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// The object of a 200 answer, or the error it stands for.
bool Read(const net::HttpClientResult& result, json::object* out, ProviderError* error) {
  if (!result.transportOk) {
    *error = {0, "NetworkError", "Could not reach the identity provider"};
    return false;
  }
  boost::system::error_code ec;
  // Parsed before the status is checked, because a refusal carries its code and message as JSON
  // too.
  json::value value = json::parse(result.body, ec);
  if (ec || !value.is_object()) {
    *error = {result.status, "InvalidAnswer", "The identity provider gave an answer that cannot be read"};
    // An unreadable 503 is reported as 502, while an unreadable 404 keeps its status and so counts
    // as Authoritative.
    if (result.status >= 500 || result.status == 0) error->status = 502;
    return false;
  }
  if (result.status != 200) {
    const json::value* e = value.as_object().if_contains("error");
    error->status = result.status;
    error->code = e && e->is_object() ? Text(e->as_object(), "code") : "Unknown";
    error->message = e && e->is_object() ? Text(e->as_object(), "message") : "The identity provider refused";
    return false;
  }
  *out = std::move(value.as_object());
  return true;
}

// Takes the call off the count once its callbacks have run, so a callback
// that calls again is counted before this one leaves.
struct InFlight {
  explicit InFlight(std::atomic<std::size_t>& c) : count(c) {}
  ~InFlight() { --count; }
  std::atomic<std::size_t>& count;
};

}  // namespace

IdentityProviderClient::IdentityProviderClient(net::HttpClient& http, std::string baseUrl)
    : http_(http), baseUrl_(std::move(baseUrl)), alive_(std::make_shared<bool>(true)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

// alive_ is the only strong reference, so its release along with the members is what makes the
// weak handles in pending callbacks expire.
IdentityProviderClient::~IdentityProviderClient() { *alive_ = false; }

void IdentityProviderClient::SendForObject(
    net::HttpClientRequest&& request,
    std::function<void(const json::object&, const net::HttpClientResult&)> onObject, OnError onError) {
  std::weak_ptr<bool> alive = alive_;
  // Counted before Send, so the count is already up however soon the callback runs.
  ++*inFlight_;
  http_.Send(std::move(request), [alive, counter = inFlight_, onObject = std::move(onObject),
                                  onError = std::move(onError)](const net::HttpClientResult& result) {
    // Stands ahead of the alive check so that a call dropped by the early return is taken off the
    // count too.
    InFlight done(*counter);
    if (alive.expired()) return;
    json::object o;
    ProviderError error;
    if (!Read(result, &o, &error)) return onError(error);
    onObject(o, result);
  });
}

void IdentityProviderClient::ListAccounts(const std::string& provider, On<ProviderAccounts> onSuccess,
                                          OnError onError) {
  net::HttpClientRequest request;
  request.url = baseUrl_ + "/idp/v1/accounts?provider=" + PercentEncode(provider);
  SendForObject(std::move(request), [onSuccess](const json::object& o, const net::HttpClientResult&) {
    ProviderAccounts accounts;
    accounts.issuer = Text(o, "issuer");
    // An answer without an accounts array is still a success, with no names.
    if (const json::value* list = o.if_contains("accounts"); list && list->is_array()) {
      for (const json::value& a : list->as_array())
        if (a.is_object()) accounts.names.push_back(Text(a.as_object(), "name"));
    }
    onSuccess(accounts);
  }, onError);
}

void IdentityProviderClient::Authorize(const std::string& provider, const std::string& name, bool create,
                                       On<Authorization> onSuccess, OnError onError) {
  net::HttpClientRequest request;
  request.method = "POST";
  request.url = baseUrl_ + "/idp/v1/authorize";
  request.headers["content-type"] = "application/json";
  request.body = json::serialize(json::object{{"provider", provider}, {"name", name}, {"create", create}});
  const char* field = provider == "facebook" ? "accessToken" : "serverAuthCode";
  SendForObject(std::move(request), [field, onSuccess, onError](const json::object& o, const net::HttpClientResult&) {
    Authorization a{Text(o, "userId"), Text(o, "name"), Text(o, "picture"), Text(o, field)};
    // A 200 answer without the expected field becomes an error here, so onSuccess never gets an
    // empty credential.
    if (a.credential.empty()) return onError({502, "InvalidAnswer", "The identity provider gave no credential"});
    onSuccess(a);
  }, onError);
}

void IdentityProviderClient::Me(const std::string& accessToken, const std::string& fields,
                                On<ProviderProfile> onSuccess, OnError onError) {
  net::HttpClientRequest request;
  request.url = baseUrl_ + "/idp/v1/me?fields=" + PercentEncode(fields);
  request.headers["authorization"] = "Bearer " + accessToken;
  SendForObject(std::move(request), [onSuccess](const json::object& o, const net::HttpClientResult& result) {
    ProviderProfile p;
    p.raw = result.body;
    p.id = Text(o, "id");
    if (const json::value* n = o.if_contains("name"); n && n->is_string()) {
      p.hasName = true;
      p.name = std::string(n->as_string());
    }
    if (const json::value* pic = o.if_contains("picture"); pic && pic->is_object()) {
      if (const json::value* data = pic->as_object().if_contains("data"); data && data->is_object()) {
        // Says only that picture.data was an object; its url may be missing, which leaves
        // pictureUrl empty.
        p.hasPicture = true;
        p.pictureUrl = Text(data->as_object(), "url");
      }
    }
    onSuccess(p);
  }, onError);
}

}  // namespace social

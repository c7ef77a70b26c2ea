/*
 * Answers the HTTP routes of a small identity provider that serves accounts, credentials, profiles
 * and pictures for "facebook" and "google". Handle checks the caller's address and the configured
 * secret, then picks the route. Authorize finds or creates an account and signs a credential that
 * carries its own claims; Me verifies an access token and looks its account up again, so no list
 * of issued tokens is needed. Accounts sit in memory under mutex_; Load fills them from the data
 * directory, and a new one causes the whole set to be written again.
 */
#include "platform/social/IdentityProvider.h"

#include <openssl/evp.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/core/Encoding.h"
#include "platform/engine/store/AtomicFileWriter.h"
#include "platform/net/SignedToken.h"
#include "platform/social/AccountName.h"
#include "platform/social/ProviderPicture.h"

namespace social {
namespace json = boost::json;

namespace {

net::HttpResponse Refuse(int status, std::string_view code, std::string_view message) {
  return net::HttpResponse::Error(status, code, message);
}

// Changes ASCII letters only, whatever the locale, which is enough because CheckName admits no
// other letters.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// rfind with position 0 is a test for a prefix. The last form is an IPv4 loopback address mapped
// into IPv6, as a dual-stack socket reports it.
bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// Bad JSON comes back as an empty result instead of an exception, and so does valid JSON that is
// not an object, such as an array.
std::optional<json::object> ParseObject(const std::string& text) {
  boost::system::error_code ec;
  json::value value = json::parse(text, ec);
  if (ec || !value.is_object()) return std::nullopt;
  return std::move(value.as_object());
}

// A missing field and one of another type both read as an empty string.
std::string StringField(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

}  // namespace

IdentityProvider::IdentityProvider(IdentityProviderOptions options) : options_(std::move(options)) {
  // Without a data directory there is no writer, and the accounts last only as long as this
  // object.
  if (!options_.dataDir.empty()) {
    writer_ = std::make_unique<engine::AtomicFileWriter>(
        engine::AtomicFileWriter::Options{(std::filesystem::path(options_.dataDir) / kAccountsFile).string(), {}});
  }
}

IdentityProvider::~IdentityProvider() = default;

// Wall time by default, since expiry times are put into tokens as Unix seconds and must still mean
// the same after a restart.
std::int64_t IdentityProvider::NowMs() const {
  if (options_.nowMs) return options_.nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void IdentityProvider::SetPublicUrl(std::string url) {
  // PictureUrl adds its own slash, so one left at the end would be doubled.
  std::lock_guard lock(mutex_);
  while (!url.empty() && url.back() == '/') url.pop_back();
  options_.publicUrl = std::move(url);
}

// The id depends only on the provider and the lower-cased name, so it comes out the same after a
// reload although the file holds names alone. Twelve digest bytes make 24 hex digits, 26
// characters with the prefix. Any change here would invalidate the ids in tokens and picture
// addresses already given out.
std::string IdentityProvider::SubjectFor(const std::string& provider, const std::string& name) {
  const std::string text = provider + "\n" + Lower(name);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  return (provider == "facebook" ? "fb" : "gp") +
         engine::Encoding::Hex(std::string_view(reinterpret_cast<const char*>(digest), 12));
}

std::string IdentityProvider::CheckName(const std::string& name) { return AccountName::Check(name); }

bool IdentityProvider::Load(std::string* error) {
  if (options_.dataDir.empty()) return true;
  const std::filesystem::path path = std::filesystem::path(options_.dataDir) / kAccountsFile;
  std::ifstream in(path);
  if (!in) return true;  // nobody signed up yet
  std::stringstream text;
  text << in.rdbuf();
  std::optional<json::object> root = ParseObject(text.str());
  if (!root) {
    if (error) *error = "the identity provider's accounts file " + path.string() + " is damaged";
    return false;
  }
  // A damaged file has returned before this point, so the accounts in memory are replaced only by
  // a file that could be parsed.
  std::lock_guard lock(mutex_);
  accounts_.clear();
  for (const char* provider : {"facebook", "google"}) {
    const json::value* list = root->if_contains(provider);
    if (!list || !list->is_array()) continue;
    for (const json::value& item : list->as_array()) {
      if (!item.is_string()) continue;
      const std::string name(item.as_string());
      // Skips unfit names and repeats that differ only in case: of "Ace One" and "ACE ONE" the
      // first is kept.
      if (!CheckName(name).empty() || Find(provider, name)) continue;
      accounts_[provider].push_back({name, SubjectFor(provider, name)});
    }
  }
  return true;
}

// Writes only the names, in the order they were added, since Load derives the ids again. The
// caller holds mutex_.
std::string IdentityProvider::Serialize() const {
  json::object root;
  for (const auto& [provider, list] : accounts_) {
    json::array names;
    for (const Account& a : list) names.emplace_back(a.name);
    root[provider] = std::move(names);
  }
  return json::serialize(root);
}

// The pointer leads into the provider's vector: it holds only under mutex_ and until the next
// account is added there.
const IdentityProvider::Account* IdentityProvider::Find(const std::string& provider, const std::string& name) const {
  auto it = accounts_.find(provider);
  if (it == accounts_.end()) return nullptr;
  const std::string wanted = Lower(name);
  for (const Account& a : it->second)
    if (Lower(a.name) == wanted) return &a;
  return nullptr;
}

std::string IdentityProvider::PictureUrl(const std::string& provider, const std::string& subject) const {
  (void)provider;
  // The id's prefix already tells the providers apart. Call with mutex_ held, because SetPublicUrl
  // may replace the address.
  return options_.publicUrl + "/idp/v1/pictures/" + subject + ".png";
}

net::HttpResponse IdentityProvider::Handle(const net::HttpRequest& request) {
  if (options_.loopbackOnly && !IsLoopback(request.remoteAddress)) {
    return Refuse(403, "NotPermitted", std::string("This is ") + kName + ", for players on this machine only");
  }
  // Applies to every route, including the pictures, which need no token.
  if (options_.secret.empty()) return Refuse(503, "NotConfigured", "The identity provider has no secret");
  const std::string& path = request.target;
  if (path == "/idp/v1/accounts" && request.method == "GET") return Accounts(request);
  if (path == "/idp/v1/authorize" && request.method == "POST") return Authorize(request);
  if (path == "/idp/v1/me" && request.method == "GET") return Me(request);
  const std::string pictures = "/idp/v1/pictures/";
  if (path.rfind(pictures, 0) == 0 && request.method == "GET") return Picture(path.substr(pictures.size()));
  return Refuse(404, "UnknownRoute", "No such route at the identity provider");
}

net::HttpResponse IdentityProvider::Accounts(const net::HttpRequest& request) {
  auto params = request.QueryParams();
  const std::string provider = params["provider"];
  if (!IsProvider(provider)) return Refuse(400, "InvalidRequest", "provider must be \"facebook\" or \"google\"");
  std::lock_guard lock(mutex_);
  json::array list;
  // A provider nobody has signed up with yet gives an empty list, not an error.
  if (auto it = accounts_.find(provider); it != accounts_.end()) {
    for (const Account& a : it->second) {
      list.push_back(json::object{{"name", a.name}, {"id", a.subject}, {"picture", PictureUrl(provider, a.subject)}});
    }
  }
  return net::HttpResponse::Json(
      200, json::serialize(json::object{{"provider", provider}, {"issuer", kName}, {"accounts", std::move(list)}}));
}

net::HttpResponse IdentityProvider::Authorize(const net::HttpRequest& request) {
  std::optional<json::object> body = ParseObject(request.body);
  if (!body) return Refuse(400, "InvalidJson", "Body must be a JSON object");
  const std::string provider = StringField(*body, "provider");
  const std::string name = StringField(*body, "name");
  const json::value* createField = body->if_contains("create");
  // Only a JSON true allows creation; the string "true" or the number 1 counts as false.
  const bool create = createField && createField->is_bool() && createField->as_bool();
  if (!IsProvider(provider)) return Refuse(400, "InvalidRequest", "provider must be \"facebook\" or \"google\"");
  if (std::string why = CheckName(name); !why.empty()) return Refuse(400, "InvalidName", why);

  // Held from the lookup to the answer: two requests for the same new name cannot both create it,
  // and account stays valid while it is read.
  std::unique_lock lock(mutex_);
  const Account* account = Find(provider, name);
  if (!account) {
    if (!create) return Refuse(404, "AccountNotFound", "No account of that name at " + std::string(kName));
    if (accounts_[provider].size() >= options_.maxAccountsPerProvider) {
      return Refuse(409, "TooManyAccounts", "The identity provider holds as many accounts as it may");
    }
    accounts_[provider].push_back({name, SubjectFor(provider, name)});
    account = &accounts_[provider].back();
    // Posted under the lock, so the snapshots reach the writer in the order the accounts were
    // added and the last one holds them all.
    if (writer_) writer_->Post(Serialize());
  }
  const std::int64_t nowS = NowMs() / 1000;
  const bool facebook = provider == "facebook";
  const std::int64_t exp = nowS + (facebook ? options_.accessTokenSeconds : options_.authCodeSeconds);
  const std::string picture = PictureUrl(provider, account->subject);
  json::object payload{{"kind", provider}, {"sub", account->subject}, {"name", account->name},
                       {"picture", picture}, {"exp", exp}};
  // Every code is one of its own, as a real one-time code would be.
  if (!facebook) payload["nonce"] = net::SignedToken::RandomSecret().substr(0, 16);
  const std::string credential = net::SignedToken::Sign(json::serialize(payload), options_.secret);
  json::object answer{{"provider", provider}, {"userId", account->subject}, {"name", account->name},
                      {"picture", picture}, {"expiresIn", exp - nowS}};
  answer[facebook ? "accessToken" : "serverAuthCode"] = credential;
  return net::HttpResponse::Json(200, json::serialize(answer));
}

net::HttpResponse IdentityProvider::Me(const net::HttpRequest& request) {
  const std::string token = request.BearerToken();
  const std::optional<std::string> payload = token.empty() ? std::nullopt : net::SignedToken::Verify(token, options_.secret);
  std::optional<json::object> claims = payload ? ParseObject(*payload) : std::nullopt;
  // Google codes are signed with the same secret and would pass Verify, so the kind keeps them
  // from serving as access tokens.
  if (!claims || StringField(*claims, "kind") != "facebook") {
    return Refuse(401, "InvalidToken", "The access token is not valid");
  }
  const json::value* exp = claims->if_contains("exp");
  // The claim is in seconds and the clock in milliseconds. A token issued at 5999 ms for 60 s gets
  // 5 + 60 = 65 and is refused from 65000 ms on, the exact moment included.
  if (!exp || !exp->is_int64() || exp->as_int64() * 1000 <= NowMs()) {
    return Refuse(401, "TokenExpired", "The access token has expired");
  }
  const std::string subject = StringField(*claims, "sub");
  std::lock_guard lock(mutex_);
  const Account* account = nullptr;
  if (auto it = accounts_.find("facebook"); it != accounts_.end()) {
    for (const Account& a : it->second)
      if (a.subject == subject) account = &a;
  }
  // A good signature is not enough: without a data directory, for instance, a restart drops the
  // accounts while their tokens are still unexpired.
  if (!account) return Refuse(401, "InvalidToken", "The account of this token is gone");
  // Only the fields asked for, as a profile service answers.
  const std::string fields = request.QueryParams()["fields"];
  json::object answer{{"id", account->subject}};
  // Looks for the word anywhere in the list, so "name,picture.height(128)" selects both fields;
  // the height in it is ignored and kPictureSize applies.
  if (fields.empty() || fields.find("name") != std::string::npos) answer["name"] = account->name;
  if (fields.empty() || fields.find("picture") != std::string::npos) {
    answer["picture"] = json::object{
        {"data", json::object{{"url", PictureUrl("facebook", subject)}, {"height", kPictureSize}, {"width", kPictureSize}}}};
  }
  return net::HttpResponse::Json(200, json::serialize(answer));
}

net::HttpResponse IdentityProvider::Picture(const std::string& file) {
  const std::string suffix = ".png";
  // The length test comes first: it turns away a bare ".png" and keeps the subtraction from
  // wrapping below zero.
  if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return Refuse(404, "PictureNotFound", "No such picture");
  }
  const std::string subject = file.substr(0, file.size() - suffix.size());
  std::lock_guard lock(mutex_);
  const Account* account = nullptr;
  for (const auto& [provider, list] : accounts_)
    for (const Account& a : list)
      if (a.subject == subject) account = &a;
  if (!account) return Refuse(404, "PictureNotFound", "No such picture");
  // Made on the first request and then kept by id. Unknown ids have already been refused, so the
  // cache cannot outgrow the accounts, and the lock ensures that two requests do not draw the same
  // picture.
  auto found = pictures_.find(subject);
  if (found == pictures_.end()) {
    found = pictures_.emplace(subject, ProviderPicture::Png(account->name, subject, kPictureSize)).first;
  }
  net::HttpResponse response;
  response.status = 200;
  response.contentType = "image/png";
  response.body = found->second;
  response.headers["cache-control"] = "max-age=3600";
  return response;
}

}  // namespace social

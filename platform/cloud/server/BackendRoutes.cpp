/*
 * Maps the path and method of an HTTP request to a handler and turns the JSON object it returns
 * into a 200 answer. Handle finds the route, checks the title, parses the body and proves the
 * session or operator key the route asks for, and only then calls the handler with a Call holding
 * request, body, player id and time. The handlers, registered as lambdas in AddRoutes, check
 * fields, work through store_ and seed_, and refuse by throwing ApiError, which Handle lets
 * through to its caller. Authenticate, SignIn and Link share the cache sessions_, keyed by the
 * hash of the session token.
 */
#include "platform/cloud/server/BackendRoutes.h"

#include <boost/json.hpp>

#include <ctime>
#include <limits>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/server/BackendService.h"
#include "platform/cloud/server/BackendStore.h"
#include "platform/cloud/server/Crypto.h"
#include "platform/cloud/server/IdentityVerifier.h"
#include "platform/cloud/server/RouteFields.h"
#include "platform/cloud/server/SeedData.h"
#include "platform/cloud/server/WeeklyPrizeRoutes.h"
#include "platform/cloud/server/WeeklyClock.h"
#include "platform/engine/core/Utf8.h"
#include "platform/net/FormFields.h"
#include "platform/net/SignedToken.h"

namespace cloud {
namespace json = boost::json;
using I = std::int64_t;

namespace {

using namespace fields;

constexpr size_t kMinNameLength = 3;
constexpr size_t kMaxNameLength = 25;

// Letters (Latin with accents), digits and single inner spaces: what people's
// names and the game's generated nicknames need, nothing that can pass for
// markup or control text.
void CheckDisplayName(const std::string& name) {
  size_t length = 0;
  size_t i = 0;
  // Starting as if a space came before makes a leading space look like a repeated one, so one test
  // refuses both. length counts code points, not bytes, so 25 accented letters of two bytes each
  // still fit.
  std::uint32_t previous = ' ';
  while (i < name.size()) {
    char32_t cp = 0;
    if (!engine::Utf8::Next(name, i, cp)) throw ApiError(ErrorCode::InvalidDisplayName, "Display name is not valid text");
    const bool ascii = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9');
    // The accented Latin blocks up to U+024F, less the multiplication and division signs (0xD7 and
    // 0xF7), which sit in the middle of the letters.
    const bool latin = cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7;
    const bool space = cp == ' ';
    if (!ascii && !latin && !space && cp != '_' && cp != '-' && cp != '.') {
      throw ApiError(ErrorCode::InvalidDisplayName, "Display name may only hold letters, digits and spaces");
    }
    if (space && previous == ' ') {
      throw ApiError(ErrorCode::InvalidDisplayName, "Display name may not start with or repeat spaces");
    }
    previous = cp;
    ++length;
  }
  if (previous == ' ' && length > 0) throw ApiError(ErrorCode::InvalidDisplayName, "Display name may not end with a space");
  if (length < kMinNameLength || length > kMaxNameLength) {
    throw ApiError(ErrorCode::InvalidDisplayName, "Display name must be 3 to 25 characters long");
  }
}

// An empty address passes, so a player can clear the avatar. Only the scheme and the characters
// are checked, not whether the address leads anywhere. The cast to unsigned char matters where
// char is signed: the byte 0xC3 would otherwise be -61, count as below a space and be refused.
void CheckUrl(const std::string& url) {
  if (url.empty()) return;
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) Invalid("avatarUrl must be an http(s) address");
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == 0x7F) {
      Invalid("avatarUrl holds characters that are not allowed in an address");
    }
  }
}

// remainingUses is left out, rather than sent as null, for an instance without a count of uses.
json::object InstanceJson(const ItemInstance& item) {
  json::object o{{"instanceId", item.instanceId}, {"itemId", item.itemId}};
  if (item.remainingUses) o["remainingUses"] = *item.remainingUses;
  return o;
}

json::object BalancesJson(const std::map<std::string, I>& balances) {
  json::object o;
  for (const auto& [code, amount] : balances) o[code] = amount;
  return o;
}

// Undoes the cast made in AddRoutes, where the sign-in and link handlers capture the kind as an
// int.
IdentityKind KindOf(int kind) { return static_cast<IdentityKind>(kind); }

}  // namespace

// Rounds down to whole seconds before 1970 too, where integer division alone would round toward
// zero: -1500 ms gives -1 by division and -2 after the correction, while 1500 ms gives 1. The text
// is in UTC, as the closing Z says.
std::string BackendRoutes::FormatTime(I unixMs) {
  std::time_t seconds = static_cast<std::time_t>(unixMs / 1000 - (unixMs % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The route table is filled here, before a request can reach Handle. Its handlers capture this, so
// the object must stay at its address for as long as they may run.
BackendRoutes::BackendRoutes(BackendStore& store, const SeedData& seed, const BackendOptions& options,
                             IdentityVerifier& verifier)
    : store_(store), seed_(seed), options_(options), verifier_(verifier), sessions_(options.sessionCacheMs) {
  AddRoutes();
}

// Turns the bearer token into a player id or throws. The token's hash is looked up in sessions_
// first and in the store on a miss; a live session found there is cached with its own expiry, so
// the next request can skip the store. Tokens over 128 bytes are refused before any hashing. An
// unknown or expired session and a revoked one get different errors, so the client can tell the
// player why to sign in again.
std::string BackendRoutes::Authenticate(const net::HttpRequest& request, I now) {
  const std::string token = request.BearerToken();
  if (token.empty()) throw ApiError(ErrorCode::NotAuthenticated, "Sign in first");
  if (token.size() > 128) throw ApiError(ErrorCode::NotAuthenticated, "Session not valid");
  const std::string hash = Crypto::Sha256Hex(token);
  if (std::optional<std::string> cached = sessions_.Find(hash, now)) return *cached;
  std::optional<BackendStore::Session> session = store_.SessionAccount(hash, now);
  if (!session) throw ApiError(ErrorCode::SessionExpired, "Session expired or not valid, sign in again");
  if (session->revoked) throw ApiError(ErrorCode::SessionRevoked, "This account was signed in on another device");
  sessions_.Put(hash, session->playerId, session->expiresAt, now);
  return session->playerId;
}

net::HttpResponse BackendRoutes::Handle(const net::HttpRequest& request, I now) {
  auto found = routes_.find(request.target);
  if (found == routes_.end()) {
    // The path is the client's bytes: only printable ASCII of it goes back
    // into the (JSON, so UTF-8) answer.
    std::string shown = request.target.substr(0, 80);
    for (char& ch : shown) {
      if (ch < ' ' || ch > '~') ch = '?';
    }
    throw ApiError(ErrorCode::UnknownRoute, "No such route: " + shown);
  }
  // A path that exists but not with this method ends in MethodNotAllowed, apart from the
  // UnknownRoute above. If a method were registered twice for a path, the later entry would win,
  // since the loop does not stop at a match.
  const Route* route = nullptr;
  for (const Route& r : found->second) {
    if (r.method == request.method) route = &r;
  }
  if (!route) throw ApiError(ErrorCode::MethodNotAllowed, "Method not allowed on this route");

  const std::string title = request.Header("x-title-id");
  // The header is optional: only a title that is sent and differs from the seed's is refused.
  if (!title.empty() && title != seed_.TitleId()) throw ApiError(ErrorCode::InvalidRequest, "Unknown title");

  Call call{request, {}, {}, now};
  const std::string contentType = request.Header("content-type");
  const bool form = contentType.rfind("application/x-www-form-urlencoded", 0) == 0;
  // A form body is left unparsed here for the handler to read, as /v1/support does. An empty POST
  // body leaves call.body an empty object, so handlers see missing fields and not a JSON error.
  // This runs before the access check, so a malformed body is reported even to a caller who is not
  // signed in.
  if (request.method == "POST" && !form && !request.body.empty()) {
    boost::system::error_code ec;
    json::value parsed = json::parse(request.body, ec);
    if (ec) throw ApiError(ErrorCode::InvalidJson, "Body is not valid JSON");
    if (!parsed.is_object()) throw ApiError(ErrorCode::InvalidJson, "Body must be a JSON object");
    call.body = std::move(parsed.as_object());
  }
  if (route->access == Access::Session) {
    call.playerId = Authenticate(request, now);
  } else if (route->access == Access::Operator) {
    const std::string key = request.BearerToken();
    // With no operator key configured these routes are closed to everyone; without the first test
    // an empty bearer token would equal the empty key. The comparison takes constant time so that
    // its duration does not tell how much of a guess was right.
    if (options_.operatorKey.empty() || !Crypto::ConstantTimeEquals(key, options_.operatorKey)) {
      throw ApiError(ErrorCode::NotPermitted, "Operator key required");
    }
  }
  json::object answer = route->handler(call);
  return net::HttpResponse::Json(200, json::serialize(answer));
}

// Settles which version of a statistic a request means, the current one when it names none. The
// range given to Int reaches current + 1 so that asking for the next version gets the message
// below. With current at 12, version 13 is refused as not started, while 11 can be read but is
// refused with StatisticVersionClosed when forWrite is set.
I BackendRoutes::VersionFor(const json::object& body, const std::string& statistic, I now, bool forWrite) {
  if (!seed_.HasStatistic(statistic)) throw ApiError(ErrorCode::StatisticNotFound, "Statistic not found: " + statistic);
  const I current = WeeklyClock::VersionAt(now);
  const I version = Int(body, "version", 0, current + 1, current);
  if (version > current) Invalid("That statistic version has not started yet");
  if (forWrite && version != current) {
    throw ApiError(ErrorCode::StatisticVersionClosed,
                   "Statistic version " + std::to_string(version) + " is closed; the current one is " +
                       std::to_string(current));
  }
  return version;
}

// Builds the bundle of player data that /v1/info and the sign-in answers share. Each part appears
// only if req asks for it, so an empty req gives an empty object and costs no store call.
json::object BackendRoutes::CombinedInfo(const std::string& playerId, const json::object& req, I now) {
  json::object info;
  // Both parts come from the same account row, so it is read once here even when both are asked
  // for.
  if (Bool(req, "accountInfo", false) || Bool(req, "profile", false)) {
    const AccountInfo account = store_.Account(playerId);
    if (Bool(req, "accountInfo", false)) {
      json::object a{{"playerId", account.playerId}, {"created", FormatTime(account.createdAt)}};
      if (!account.androidDeviceId.empty()) a["androidDeviceId"] = account.androidDeviceId;
      if (!account.facebookId.empty()) a["facebookId"] = account.facebookId;
      if (!account.googleId.empty()) a["googleId"] = account.googleId;
      info["accountInfo"] = std::move(a);
    }
    if (Bool(req, "profile", false)) {
      json::array linked;
      if (!account.androidDeviceId.empty()) linked.push_back(json::object{{"platform", "android"}});
      if (!account.facebookId.empty()) linked.push_back(json::object{{"platform", "facebook"}});
      if (!account.googleId.empty()) linked.push_back(json::object{{"platform", "google"}});
      info["profile"] = json::object{{"playerId", account.playerId},
                                     {"displayName", account.displayName},
                                     {"avatarUrl", account.avatarUrl},
                                     {"language", account.language},
                                     {"linkedAccounts", std::move(linked)}};
    }
  }
  if (Field(req, "userDataKeys")) {
    std::vector<std::string> keys = StringList(req, "userDataKeys", 100, 64);
    for (const auto& k : keys) CheckToken(k, "user data key", 64);
    json::object data;
    // An empty key list answers with empty userData and does not ask the store, unlike
    // /v1/user-data/get, which passes an empty list on.
    if (!keys.empty()) {
      for (const auto& [key, v] : store_.UserData(playerId, keys, false)) {
        data[key] = json::object{{"value", v.value}, {"permission", v.isPublic ? "public" : "private"}};
      }
    }
    info["userData"] = std::move(data);
  }
  if (Bool(req, "titleData", false)) {
    json::object title;
    for (const auto& [k, v] : seed_.TitleData()) title[k] = v;
    info["titleData"] = std::move(title);
  }
  if (Bool(req, "balances", false)) info["balances"] = BalancesJson(store_.Balances(playerId));
  if (Field(req, "statistics")) {
    std::vector<std::string> names = StringList(req, "statistics", 10, 64);
    // Statistics are read at the current version only; this request has no field to choose an
    // older one.
    const I version = WeeklyClock::VersionAt(now);
    json::array stats;
    for (const auto& s : store_.Statistics(playerId, names, version)) {
      stats.push_back(json::object{{"name", s.name}, {"value", s.value}, {"version", s.version}});
    }
    info["statistics"] = std::move(stats);
  }
  return info;
}

// Signs a player in and opens a session. An Android id is itself the external id after a check of
// its characters; for the other kinds verifier_ checks the credential, and the account is found by
// the subject it returns. The store and the cache get only the token's hash, so the answer is the
// one place where the token itself appears.
json::object BackendRoutes::SignIn(Call& call, int kind, const char* credentialField) {
  const std::string credential = String(call.body, credentialField, 4096);
  std::string externalId;
  if (KindOf(kind) == IdentityKind::Android) {
    CheckToken(credential, "androidId", 128, ErrorCode::InvalidRequest);
    externalId = credential;
  } else {
    std::string error;
    std::optional<VerifiedIdentity> who = verifier_.Verify(KindOf(kind), credential, &error);
    if (!who) throw ApiError(ErrorCode::InvalidCredential, error);
    externalId = who->subject;
  }
  const bool create = Bool(call.body, "createAccount", true);
  const json::object& infoRequest = Object(call.body, "infoRequest");
  const std::string token = Crypto::RandomToken();
  // call.now is in milliseconds and the option in seconds: 3600 seconds add 3,600,000.
  const I expires = call.now + options_.sessionSeconds * 1000;
  const std::string hash = Crypto::Sha256Hex(token);
  // The qualified name is needed because inside this class SignIn means the method, which hides
  // the struct. The cache entry is made only after this call returns, so a sign-in the store
  // refuses leaves no session behind.
  const cloud::SignIn result = store_.SignInWith(KindOf(kind), externalId, create, hash, expires, call.now);
  sessions_.Put(hash, result.playerId, expires, call.now);
  return json::object{{"sessionToken", token},
                      {"sessionExpires", FormatTime(expires)},
                      {"playerId", result.playerId},
                      {"newlyCreated", result.created},
                      {"info", CombinedInfo(result.playerId, infoRequest, call.now)}};
}

// Ties one more identity to the signed-in account, proving the credential in the same way as
// SignIn. The hash of the session in use goes to both the store and the cache, so that they can
// tell it from the account's other sessions. Cached sessions are dropped only when the store
// returns more than zero.
json::object BackendRoutes::Link(Call& call, int kind, const char* credentialField) {
  const std::string credential = String(call.body, credentialField, 4096);
  std::string externalId = credential;
  if (KindOf(kind) == IdentityKind::Android) {
    CheckToken(credential, "androidId", 128, ErrorCode::InvalidRequest);
  } else {
    std::string error;
    std::optional<VerifiedIdentity> who = verifier_.Verify(KindOf(kind), credential, &error);
    if (!who) throw ApiError(ErrorCode::InvalidCredential, error);
    externalId = who->subject;
  }
  const std::string ownHash = Crypto::Sha256Hex(call.request.BearerToken());
  if (store_.Link(call.playerId, KindOf(kind), externalId, Bool(call.body, "force", false), call.now, ownHash) > 0) {
    sessions_.ForgetAccount(call.playerId, ownHash);
  }
  return {};
}

// Serves both leaderboard routes: around the caller's own place, where startPosition is not read,
// or from a given position counted from 0. Older versions can be read too, as VersionFor is called
// without forWrite. nextReset is the start of the version after the one shown, so for a closed
// version it lies in the past.
json::object BackendRoutes::Board(Call& call, bool aroundPlayer) {
  const std::string statistic = String(call.body, "statistic", 64);
  const I version = VersionFor(call.body, statistic, call.now, false);
  const I count = Int(call.body, "maxResults", 1, 100, 10);
  std::vector<BoardEntry> entries;
  if (aroundPlayer) {
    entries = store_.LeaderboardAround(call.playerId, statistic, version, count);
  } else {
    entries = store_.Leaderboard(statistic, version, Int(call.body, "startPosition", 0, 1000000, 0), count);
  }
  json::array list;
  for (const BoardEntry& e : entries) {
    list.push_back(json::object{{"playerId", e.playerId},
                                {"displayName", e.displayName},
                                {"avatarUrl", e.avatarUrl},
                                {"position", e.position},
                                {"value", e.value}});
  }
  return json::object{{"statistic", statistic},
                      {"version", version},
                      {"nextReset", FormatTime(WeeklyClock::VersionStart(version + 1))},
                      {"entries", std::move(list)}};
}

// Adds for a sign of +1 and subtracts for -1. The amount asked for starts at 1 and the sign is
// applied afterwards, so 50 becomes a change of -50 when subtracting, and a negative amount cannot
// turn one route into the other. Adding also needs allowClientGrants and is capped by
// maxGrantPerCall; subtracting is capped at 1,000,000,000.
json::object BackendRoutes::Currency(Call& call, int sign) {
  const std::string currency = String(call.body, "currency", 16);
  if (!seed_.HasCurrency(currency)) throw ApiError(ErrorCode::CurrencyNotFound, "Currency not found: " + currency);
  if (sign > 0 && !options_.allowClientGrants) {
    throw ApiError(ErrorCode::ClientGrantsDisabled, "Adding currency from the client is disabled");
  }
  const I cap = sign > 0 ? options_.maxGrantPerCall : 1000000000;
  const I amount = Int(call.body, "amount", 1, cap);
  std::string reason = String(call.body, "reason", 64, false);
  // The reason is only a note for the ledger, so unexpected characters become underscores. The
  // changeId below identifies the change and is refused instead, since altering it could make two
  // different ids equal.
  for (char& c : reason) {
    if (!IsSafeChar(c) && c != ' ') c = '_';
  }
  if (reason.empty()) reason = sign > 0 ? "client add" : "client subtract";
  const std::string changeId = String(call.body, "changeId", 64, false);
  if (!changeId.empty()) CheckToken(changeId, "changeId", 64, ErrorCode::InvalidRequest);
  const BackendStore::BalanceChange r =
      store_.ChangeBalance(call.playerId, currency, sign * amount, reason, changeId, call.now);
  json::object answer{{"currency", currency}, {"balance", r.balance}, {"change", sign * amount}};
  // repeated tells a client that sent the same changeId again whether this call made the change or
  // met one already made; without an id there is nothing to compare, so neither field is sent.
  if (!changeId.empty()) {
    answer["changeId"] = changeId;
    answer["repeated"] = r.repeated;
  }
  return answer;
}

// One path can hold several entries, one per method; Handle looks up the path first and then the
// method.
void BackendRoutes::Add(const std::string& method, const std::string& path, Access access, Handler handler) {
  routes_[path].push_back({method, access, std::move(handler)});
}

// Registers the routes, each with the access Handle must prove before the handler runs. Only
// Session routes get a playerId filled in by Handle, so a handler that uses c.playerId must not be
// registered as Public. The handlers outlive this function, which is why android, facebook and
// google are captured by value.
void BackendRoutes::AddRoutes() {
  auto add = [&](const std::string& method, const std::string& path, Access access, Handler handler) {
    Add(method, path, access, std::move(handler));
  };
  const int android = static_cast<int>(IdentityKind::Android);
  const int facebook = static_cast<int>(IdentityKind::Facebook);
  const int google = static_cast<int>(IdentityKind::Google);

  add("POST", "/v1/login/android", Access::Public, [=, this](Call& c) { return SignIn(c, android, "androidId"); });
  add("POST", "/v1/login/facebook", Access::Public, [=, this](Call& c) { return SignIn(c, facebook, "accessToken"); });
  add("POST", "/v1/login/google", Access::Public, [=, this](Call& c) { return SignIn(c, google, "serverAuthCode"); });
  add("POST", "/v1/info", Access::Session, [this](Call& c) {
    return CombinedInfo(c.playerId, Object(c.body, "infoRequest"), c.now);
  });

  add("GET", "/v1/profile", Access::Session, [this](Call& c) {
    auto params = c.request.QueryParams();
    // Without a playerId in the query the caller's own profile is shown. The id may come from the
    // client, so its characters are checked before the store sees it.
    const std::string who = params.count("playerId") ? params["playerId"] : c.playerId;
    CheckToken(who, "playerId", 32, ErrorCode::InvalidRequest);
    const AccountInfo a = store_.Account(who);
    json::object o{{"playerId", a.playerId}, {"displayName", a.displayName}, {"avatarUrl", a.avatarUrl}};
    // The language is shown to its owner only; other players get the name and avatar.
    if (who == c.playerId) o["language"] = a.language;
    return o;
  });
  add("POST", "/v1/profile/display-name", Access::Session, [this](Call& c) {
    // The limit of 200 is just a first bound, wide enough for 25 characters of several bytes;
    // CheckDisplayName decides the real length.
    const std::string name = String(c.body, "displayName", 200);
    CheckDisplayName(name);
    store_.SetDisplayName(c.playerId, name);
    return json::object{{"displayName", name}};
  });
  add("POST", "/v1/profile/avatar-url", Access::Session, [this](Call& c) {
    const std::string url = String(c.body, "avatarUrl", 512);
    CheckUrl(url);
    store_.SetAvatarUrl(c.playerId, url);
    return json::object{{"avatarUrl", url}};
  });
  add("POST", "/v1/profile/language", Access::Session, [this](Call& c) {
    const std::string language = String(c.body, "language", 8);
    if (language.size() < 2) Invalid("language must be a code such as \"pt\"");
    for (char ch : language) {
      if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '-')) Invalid("language must be a code such as \"pt\"");
    }
    store_.SetLanguage(c.playerId, language);
    return json::object{{"language", language}};
  });

  add("POST", "/v1/user-data/get", Access::Session, [this](Call& c) {
    std::string who = String(c.body, "playerId", 32, false);
    if (who.empty()) who = c.playerId;
    CheckToken(who, "playerId", 32, ErrorCode::InvalidRequest);
    std::vector<std::string> keys = StringList(c.body, "keys", 100, 64);
    for (const auto& k : keys) CheckToken(k, "user data key", 64);
    json::object data;
    // The last argument is true when one player asks for another's data, so that the store can
    // hold back private values. CombinedInfo passes false, since it reads only the caller's own.
    for (const auto& [key, v] : store_.UserData(who, keys, who != c.playerId)) {
      data[key] = json::object{{"value", v.value}, {"permission", v.isPublic ? "public" : "private"}};
    }
    return json::object{{"playerId", who}, {"data", std::move(data)}};
  });
  add("POST", "/v1/user-data/update", Access::Session, [this](Call& c) {
    const json::object& data = Object(c.body, "data");
    if (data.empty()) Invalid("data must hold at least one key");
    if (data.size() > 20) Invalid("at most 20 keys per update");
    const std::string permission = String(c.body, "permission", 16, false);
    if (!permission.empty() && permission != "public" && permission != "private") {
      Invalid("permission must be \"public\" or \"private\"");
    }
    std::map<std::string, std::optional<std::string>> values, privateValues;
    // The whole object is checked before the first write below, so one bad key or value leaves the
    // stored data as it was. A null value becomes nullopt, which asks the store to delete the key,
    // while an empty string is kept as a value.
    for (const auto& [key, value] : data) {
      const std::string k(key);
      CheckToken(k, "user data key", 64);
      if (options_.readOnlyUserDataKeys.count(k)) {
        throw ApiError(ErrorCode::ReadOnlyKey, k + " is kept by the server and cannot be written by a client");
      }
      if (value.is_null()) {
        values[k] = std::nullopt;
      } else if (value.is_string()) {
        if (value.as_string().size() > options_.maxUserDataValueBytes) {
          throw ApiError(ErrorCode::ValueTooLarge, "Value of " + k + " is too large");
        }
        values[k] = std::string(value.as_string());
      } else {
        Invalid("user data values are strings (or null to delete)");
      }
    }
    // Keys only their player may read are kept private whatever was asked.
    for (auto it = values.begin(); it != values.end();) {
      if (options_.privateUserDataKeys.count(it->first)) {
        // Copied before the erase, which destroys the element; erase returns the next position, so
        // the loop advances in one branch or the other.
        privateValues.insert(*it);
        it = values.erase(it);
      } else {
        ++it;
      }
    }
    // Only the word private makes these values private, so an omitted permission stores them as
    // public. The two groups need separate calls because the permission applies to a whole call.
    if (!values.empty()) store_.SetUserData(c.playerId, values, permission != "private", options_.maxUserDataKeys, c.now);
    if (!privateValues.empty()) store_.SetUserData(c.playerId, privateValues, false, options_.maxUserDataKeys, c.now);
    return json::object{};
  });

  add("POST", "/v1/statistics/update", Access::Session, [this](Call& c) {
    const json::value* list = Field(c.body, "statistics");
    if (!list || !list->is_array() || list->as_array().empty() || list->as_array().size() > 10) {
      Invalid("statistics must be a list of 1 to 10 entries");
    }
    // Every entry is checked before any is written: the update is all or nothing.
    std::vector<StatisticValue> values;
    for (const json::value& entry : list->as_array()) {
      if (!entry.is_object()) Invalid("each statistic is an object");
      const std::string name = String(entry.as_object(), "name", 64);
      const I version = VersionFor(entry.as_object(), name, c.now, true);
      I value = Int(entry.as_object(), "value", 0, 2000000000);
      // BoundScore gets the stored value and its time, or zeros and false when the player has no
      // row for this version yet, and may return less than was asked. Other statistics are taken
      // as sent, within the range above.
      if (name == WeeklyPrizeRoutes::kStatistic) {
        // The weekly score grows only as fast as matches can be won.
        const std::optional<BackendStore::StatisticRow> row = store_.StatisticOf(c.playerId, name, version);
        value = WeeklyPrizeRoutes::BoundScore(value, row ? row->value : 0, row.has_value(), row ? row->updatedAt : 0,
                                              c.now, options_.leaderboard);
      }
      values.push_back({name, version, value});
    }
    store_.SetStatistics(c.playerId, values, c.now);
    json::array written;
    // The answer lists the values as stored, after BoundScore, so a client whose score was held
    // back sees the number that counts.
    for (const StatisticValue& v : values) {
      written.push_back(json::object{{"name", v.name}, {"value", v.value}, {"version", v.version}});
    }
    return json::object{{"statistics", std::move(written)}};
  });
  add("POST", "/v1/statistics/get", Access::Session, [this](Call& c) {
    std::vector<std::string> names = StringList(c.body, "names", 10, 64);
    const I version = WeeklyClock::VersionAt(c.now);
    json::array stats;
    for (const auto& s : store_.Statistics(c.playerId, names, version)) {
      stats.push_back(json::object{{"name", s.name}, {"value", s.value}, {"version", s.version}});
    }
    return json::object{{"statistics", std::move(stats)}};
  });
  add("POST", "/v1/leaderboard", Access::Session, [this](Call& c) { return Board(c, false); });
  add("POST", "/v1/leaderboard/around", Access::Session, [this](Call& c) { return Board(c, true); });

  add("GET", "/v1/currency", Access::Session, [this](Call& c) {
    return json::object{{"balances", BalancesJson(store_.Balances(c.playerId))}};
  });
  add("POST", "/v1/currency/add", Access::Session, [this](Call& c) { return Currency(c, +1); });
  add("POST", "/v1/currency/subtract", Access::Session, [this](Call& c) { return Currency(c, -1); });
  add("GET", "/v1/currency/ledger", Access::Session, [this](Call& c) {
    json::array list;
    // The ledger is limited to 50 entries per answer, and the client has no parameter to ask for
    // more.
    for (const auto& e : store_.Ledger(c.playerId, 50)) {
      list.push_back(json::object{{"currency", e.currency}, {"change", e.delta}, {"balance", e.balance},
                                  {"reason", e.reason}, {"time", FormatTime(e.createdAt)}});
    }
    return json::object{{"entries", std::move(list)}};
  });

  add("GET", "/v1/catalog", Access::Public, [this](Call& c) {
    auto params = c.request.QueryParams();
    const std::string version = params.count("version") ? params["version"] : seed_.DefaultCatalog();
    // A null pointer means that the version is unknown and is an error; a catalog that exists but
    // is empty answers with an empty list.
    const auto* items = seed_.Catalog(version);
    if (!items) throw ApiError(ErrorCode::CatalogNotFound, "Catalog not found");
    json::array list;
    for (const CatalogItem& item : *items) {
      json::array prices;
      for (const auto& [code, amount] : item.prices) prices.push_back(json::object{{"currency", code}, {"amount", amount}});
      json::object o{{"itemId", item.itemId}, {"displayName", item.displayName},
                     {"description", item.description}, {"prices", std::move(prices)}};
      // uses is sent only for items that have a count of uses, in the same way as remainingUses in
      // InstanceJson.
      if (item.uses) o["uses"] = *item.uses;
      list.push_back(std::move(o));
    }
    return json::object{{"version", version}, {"items", std::move(list)}};
  });
  add("GET", "/v1/title-data", Access::Public, [this](Call&) {
    json::object title;
    for (const auto& [k, v] : seed_.TitleData()) title[k] = v;
    return json::object{{"titleId", seed_.TitleId()}, {"data", std::move(title)}};
  });

  add("GET", "/v1/inventory", Access::Session, [this](Call& c) {
    json::array items;
    for (const ItemInstance& i : store_.Inventory(c.playerId)) items.push_back(InstanceJson(i));
    return json::object{{"items", std::move(items)}, {"balances", BalancesJson(store_.Balances(c.playerId))}};
  });
  add("POST", "/v1/inventory/purchase", Access::Session, [this](Call& c) {
    std::string catalog = String(c.body, "catalog", 64, false);
    if (catalog.empty()) catalog = seed_.DefaultCatalog();
    const std::string itemId = String(c.body, "itemId", 64);
    const std::string currency = String(c.body, "currency", 16);
    const I price = Int(c.body, "price", 0, 1000000000);
    std::string purchaseId = String(c.body, "purchaseId", 64, false);
    // A client that may retry should send its own purchaseId, since the store recognises a repeat
    // by it. One made here is new on each call, so a retry without an id counts as another
    // purchase.
    if (purchaseId.empty()) purchaseId = Crypto::RandomHex(12);
    CheckToken(purchaseId, "purchaseId", 64, ErrorCode::InvalidRequest);
    if (!seed_.Catalog(catalog)) throw ApiError(ErrorCode::CatalogNotFound, "Catalog not found");
    const CatalogItem* item = seed_.Item(catalog, itemId);
    if (!item) throw ApiError(ErrorCode::ItemNotFound, "Item not found in the catalog");
    // The client states the price it showed the player, and the sale goes on only if the catalog
    // agrees: with 120 listed, a request at 100 is refused and told 120. A currency the item has
    // no price in, and a listed price of zero or less, are refused before that with errors of
    // their own.
    const std::optional<I> listed = item->Price(currency);
    if (!listed) throw ApiError(ErrorCode::WrongPrice, "This item is not sold for " + currency);
    if (*listed <= 0) throw ApiError(ErrorCode::NotForSale, "This item is not for sale");
    if (*listed != price) throw ApiError(ErrorCode::WrongPrice, "The price of this item is " + std::to_string(*listed));
    const PurchaseResult r = store_.Purchase(c.playerId, purchaseId, *item, currency, price, c.now);
    return json::object{{"purchaseId", purchaseId},
                        {"repeated", r.repeated},
                        {"items", json::array{InstanceJson(r.instance)}},
                        {"currency", currency},
                        {"balance", r.balance}};
  });
  add("POST", "/v1/inventory/consume", Access::Session, [this](Call& c) {
    const std::string instanceId = String(c.body, "instanceId", 64);
    CheckToken(instanceId, "instanceId", 64, ErrorCode::InvalidRequest);
    // Uses one up when no count is given; a count below 1 is out of range, so consuming cannot add
    // uses.
    const I count = Int(c.body, "count", 1, 1000, 1);
    const ConsumeResult r = store_.Consume(c.playerId, instanceId, count);
    return json::object{{"instanceId", r.instanceId}, {"itemId", r.itemId}, {"remainingUses", r.remainingUses}};
  });

  add("POST", "/v1/link/android", Access::Session, [=, this](Call& c) { return Link(c, android, "androidId"); });
  add("POST", "/v1/link/facebook", Access::Session, [=, this](Call& c) { return Link(c, facebook, "accessToken"); });
  add("POST", "/v1/link/google", Access::Session, [=, this](Call& c) { return Link(c, google, "serverAuthCode"); });
  add("POST", "/v1/unlink/android", Access::Session, [this](Call& c) {
    store_.UnlinkAndroid(c.playerId);
    return json::object{};
  });

  add("POST", "/v1/events", Access::Session, [this](Call& c) {
    const std::string name = String(c.body, "name", 64);
    CheckToken(name, "event name", 64, ErrorCode::InvalidRequest);
    // The size is measured on the serialized text, the same text that is stored, so spaces in the
    // client's JSON do not count toward the 4096 bytes.
    const std::string body = json::serialize(Object(c.body, "body"));
    if (body.size() > 4096) throw ApiError(ErrorCode::ValueTooLarge, "Event body is too large");
    store_.AddEvent(c.playerId, name, body, c.now);
    return json::object{};
  });
  add("GET", "/v1/time", Access::Public, [](Call& c) {
    return json::object{{"time", FormatTime(c.now)}, {"unixMs", c.now}};
  });
  add("POST", "/v1/rooms/ticket", Access::Session, [this](Call& c) {
    const AccountInfo a = store_.Account(c.playerId);
    // The ticket's expiry is in seconds while now is in milliseconds: at 90,500 ms with 60 seconds
    // allowed it is 90 + 60 = 150, and FormatTime below gets 150,000. Name and id come from the
    // stored account, so the signed payload holds nothing the client sent.
    const I exp = c.now / 1000 + options_.roomTicketSeconds;
    const std::string payload = json::serialize(json::object{{"sub", a.playerId}, {"name", a.displayName}, {"exp", exp}});
    return json::object{{"ticket", net::SignedToken::Sign(payload, options_.roomsSecret)},
                        {"expires", FormatTime(exp * 1000)}};
  });

  // The contact forms post HTML form fields; JSON objects of strings work too.
  // A session is optional: the menu's form is reachable before sign-in.
  add("POST", "/v1/support", Access::Public, [this](Call& c) {
    std::string player;
    // Handle proves no session on a Public route, so it is done here when a token is sent. A token
    // that fails still refuses the request; only its absence makes the message anonymous, with an
    // empty player id.
    if (!c.request.BearerToken().empty()) player = Authenticate(c.request, c.now);
    json::object fields;
    const std::string contentType = c.request.Header("content-type");
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
      // Handle leaves form bodies alone, so c.body is empty in this case and the raw body is
      // parsed here.
      auto form = net::FormFields::Parse(c.request.body);
      if (!form) Invalid("the form body is malformed");
      for (auto& [key, value] : *form) {
        // JSON bodies were checked by the parser; decoded form bytes were not.
        if (!engine::Utf8::IsValid(key) || !engine::Utf8::IsValid(value)) Invalid("support fields must be UTF-8 text");
        fields[key] = value;
      }
    } else {
      for (const auto& [key, value] : c.body) {
        if (!value.is_string()) Invalid("support fields are strings");
        fields[key] = value.as_string();
      }
    }
    if (fields.size() > 12) Invalid("too many fields");
    const json::value* message = fields.if_contains("message");
    if (!message || !message->is_string() || message->as_string().empty()) Invalid("message is required");
    for (const auto& [key, value] : fields) {
      if (key.size() > 32) Invalid("field names are at most 32 characters");
      // as_string cannot fail here: form values are strings already, and the JSON branch above
      // refused other kinds.
      if (value.as_string().size() > options_.maxSupportFieldBytes) {
        throw ApiError(ErrorCode::ValueTooLarge, "The field " + std::string(key) + " is longer than " +
                                                     std::to_string(options_.maxSupportFieldBytes) + " bytes");
      }
    }
    store_.AddSupportMessage(player, json::serialize(fields), c.request.remoteAddress, options_.support, c.now);
    return json::object{{"status", "received"}};
  });
  add("GET", "/v1/operator/support-messages", Access::Operator, [this](Call& c) {
    auto params = c.request.QueryParams();
    I after = 0;
    if (params.count("after")) {
      try {
        // stoll throws both for text that does not start with a number and for one too large for
        // 64 bits; the handler answers both through Invalid. Without the parameter, after stays 0.
        after = std::stoll(params["after"]);
      } catch (...) {
        Invalid("after must be a number");
      }
    }
    json::array list;
    for (const SupportMessage& m : store_.SupportMessages(after, 100)) {
      boost::system::error_code ec;
      // The error code is not looked at: if a stored row cannot be parsed, fields becomes null and
      // the other messages are still listed.
      json::value fields = json::parse(m.fields, ec);
      list.push_back(json::object{{"id", m.id}, {"playerId", m.playerId}, {"fields", std::move(fields)},
                                  {"remoteAddress", m.remoteAddress}, {"time", FormatTime(m.createdAt)},
                                  {"read", m.read}});
    }
    return json::object{{"messages", std::move(list)}};
  });
  add("POST", "/v1/operator/support-messages/read", Access::Operator, [this](Call& c) {
    // upTo has no default, so an operator must say how far to mark; a request without it does not
    // mark the whole list by accident.
    const I upTo = Int(c.body, "upTo", 0, std::numeric_limits<I>::max());
    return json::object{{"marked", store_.MarkSupportMessagesRead(upTo, c.now)}};
  });
}

}  // namespace cloud

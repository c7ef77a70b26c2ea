/*
 * Turns typed requests into JSON over HTTP and hands the answers back through callbacks. The
 * request methods build a body and go through Call, which adds the session token and title id,
 * sends, and picks the success or the error callback. A successful login fills token_ and
 * playerId_; calls that need a session are refused locally until then. The small readers at the
 * top are lenient: a missing or mistyped field becomes a default instead of an error. Answers that
 * arrive after the client is destroyed are dropped by way of the shared alive_ flag.
 */
#include "platform/cloud/client/BackendClient.h"

#include <boost/json.hpp>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/net/HttpClient.h"

namespace cloud {
namespace json = boost::json;
using I = std::int64_t;

namespace {

// A missing key and a value of another type both give the empty string, so callers cannot tell
// these from a field that was sent empty.
std::string Str(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// Numbers with a fraction and numbers sent as strings count as missing: 1.5 and "12" both give the
// fallback.
I Int(const json::object& o, std::string_view key, I fallback = 0) {
  const json::value* v = o.if_contains(key);
  if (v && (v->is_int64() || v->is_uint64())) return v->to_number<I>();
  return fallback;
}

// Keeps "not sent" apart from zero, which matters for use counts: an item without one is not an
// item with none left.
std::optional<I> OptInt(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  if (v && (v->is_int64() || v->is_uint64())) return v->to_number<I>();
  return std::nullopt;
}

// Returns a reference into o, or to a shared empty object, so callers can loop without a null
// check. The reference is good for as long as o is.
const json::object& Obj(const json::object& o, std::string_view key) {
  static const json::object kEmpty;
  const json::value* v = o.if_contains(key);
  return v && v->is_object() ? v->as_object() : kEmpty;
}

const json::array& Arr(const json::object& o, std::string_view key) {
  static const json::array kEmpty;
  const json::value* v = o.if_contains(key);
  return v && v->is_array() ? v->as_array() : kEmpty;
}

// Entries that are not objects are skipped. The flag is true unless the permission is exactly
// "private", so a record that came without a permission counts as public.
std::map<std::string, UserDataRecord> ReadUserData(const json::object& data) {
  std::map<std::string, UserDataRecord> out;
  for (const auto& [key, value] : data) {
    if (!value.is_object()) continue;
    out[std::string(key)] = {Str(value.as_object(), "value"), Str(value.as_object(), "permission") != "private"};
  }
  return out;
}

// A currency whose amount is not an integer is left out of the map, not listed as zero.
std::map<std::string, I> ReadBalances(const json::object& o) {
  std::map<std::string, I> out;
  for (const auto& [code, amount] : o) {
    if (amount.is_int64() || amount.is_uint64()) out[std::string(code)] = amount.to_number<I>();
  }
  return out;
}

// The value must be an object; callers test is_object before they call.
ItemInstanceData ReadInstance(const json::value& v) {
  const json::object& o = v.as_object();
  return {Str(o, "instanceId"), Str(o, "itemId"), OptInt(o, "remainingUses")};
}

std::vector<StatisticData> ReadStatistics(const json::array& list) {
  std::vector<StatisticData> out;
  for (const json::value& s : list) {
    if (s.is_object()) out.push_back({Str(s.as_object(), "name"), Int(s.as_object(), "value"), Int(s.as_object(), "version")});
  }
  return out;
}

// Shared by Login, which passes the nested "info" object, and GetCombinedInfo, which passes the
// whole answer.
CombinedInfo ReadInfo(const json::object& o) {
  CombinedInfo info;
  // The account and profile parts are assigned when the answer holds an object for them; otherwise
  // they keep their default.
  if (const auto* a = o.if_contains("accountInfo"); a && a->is_object()) {
    const json::object& ao = a->as_object();
    info.accountInfo = AccountInfoData{Str(ao, "playerId"), Str(ao, "androidDeviceId"), Str(ao, "facebookId"),
                                       Str(ao, "googleId")};
  }
  if (const auto* p = o.if_contains("profile"); p && p->is_object()) {
    const json::object& po = p->as_object();
    ProfileData profile{Str(po, "playerId"), Str(po, "displayName"), Str(po, "avatarUrl"), Str(po, "language"), {}};
    for (const json::value& l : Arr(po, "linkedAccounts")) {
      if (l.is_object()) profile.linkedPlatforms.push_back(Str(l.as_object(), "platform"));
    }
    info.profile = std::move(profile);
  }
  info.userData = ReadUserData(Obj(o, "userData"));
  for (const auto& [key, value] : Obj(o, "titleData")) {
    // A string is taken as it is, since serializing it would add quotes. Other JSON kinds become
    // their text: the number 5 turns into "5".
    info.titleData[std::string(key)] = value.is_string() ? std::string(value.as_string()) : json::serialize(value);
  }
  info.balances = ReadBalances(Obj(o, "balances"));
  info.statistics = ReadStatistics(Arr(o, "statistics"));
  return info;
}

BoardResult ReadBoard(const json::object& o) {
  BoardResult board;
  board.statistic = Str(o, "statistic");
  board.version = Int(o, "version");
  // Arrives as text and is converted to milliseconds since 1970; a missing or unreadable time
  // comes out of ParseTime empty.
  board.nextReset = BackendClient::ParseTime(Str(o, "nextReset"));
  for (const json::value& e : Arr(o, "entries")) {
    if (!e.is_object()) continue;
    const json::object& eo = e.as_object();
    board.entries.push_back({Str(eo, "playerId"), Str(eo, "displayName"), Str(eo, "avatarUrl"), Int(eo, "position"),
                             Int(eo, "value")});
  }
  return board;
}

// Both lists are sent even when they are empty, so the server sees the same set of keys whatever
// was asked for.
json::object InfoJson(const InfoRequest& r) {
  json::object o{{"titleData", r.titleData}, {"accountInfo", r.accountInfo}, {"balances", r.balances},
                 {"profile", r.profile}};
  json::array keys(r.userDataKeys.begin(), r.userDataKeys.end());
  o["userDataKeys"] = std::move(keys);
  json::array stats(r.statistics.begin(), r.statistics.end());
  o["statistics"] = std::move(stats);
  return o;
}

// Builds an error from the best source there is: a transport failure first, then the server's own
// error object, then the bare HTTP status. Gaps in the name, number and message are filled at the
// end.
ServiceError ReadError(const net::HttpClientResult& result) {
  ServiceError error;
  // No answer came, so httpStatus keeps its default and there is no body to read.
  if (!result.transportOk) {
    error.code = ErrorCode::NetworkError;
    error.name = "NetworkError";
    error.number = ApiError::Number(ErrorCode::NetworkError);
    error.message = "Could not reach the server: " + result.error;
    return error;
  }
  error.httpStatus = result.status;
  boost::system::error_code ec;
  json::value body = json::parse(result.body, ec);
  // Stays null when the body is not JSON or has no error object, as with an HTML page from a
  // proxy.
  const json::object* e = nullptr;
  if (!ec && body.is_object()) {
    if (const auto* v = body.as_object().if_contains("error"); v && v->is_object()) e = &v->as_object();
  }
  if (e) {
    error.name = Str(*e, "code");
    error.message = Str(*e, "message");
    error.number = static_cast<int>(Int(*e, "number"));
  }
  // A name this client does not know still keeps the server's name, number and message; just the
  // code is then chosen from the status. A 502 with an HTML body has no name at all, so it becomes
  // Internal with the message "Server answered 502".
  const std::optional<ErrorCode> code = ApiError::FromName(error.name);
  if (code) {
    error.code = *code;
  } else {
    // Answers from the transport itself (too large, malformed) or a proxy.
    error.code = result.status == 413 ? ErrorCode::BodyTooLarge
               : result.status >= 500 ? ErrorCode::Internal
                                      : ErrorCode::InvalidRequest;
    if (error.name.empty()) error.name = std::string(ApiError::Name(error.code));
  }
  // Zero means the answer carried no number. This runs after the code is settled, because the
  // number is looked up from it.
  if (error.number == 0) error.number = ApiError::Number(error.code);
  if (error.message.empty()) error.message = "Server answered " + std::to_string(result.status);
  return error;
}

// Ids that go into a URL: anything past this alphabet could reshape the
// request line, and the server refuses it anyway.
bool IsUrlSafe(const std::string& text) {
  // Empty text counts as unsafe. GetCatalog relies on this to leave out its version parameter, and
  // GetProfile tests for an empty id beforehand.
  bool safe = !text.empty();
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // hold for bytes above 127.
  for (char c : text) safe = safe && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
  return safe;
}

// An error answered here, with nothing sent.
ServiceError LocalError(ErrorCode code, std::string message) {
  // The name and number come from the same tables as ReadError's, so callers handle both kinds
  // alike. The httpStatus keeps its default, as there was no answer.
  ServiceError error;
  error.code = code;
  error.name = std::string(ApiError::Name(code));
  error.number = ApiError::Number(code);
  error.message = std::move(message);
  return error;
}

// Gives "c" followed by 32 hex digits, 33 characters in all, which also fit the alphabet of
// IsUrlSafe.
std::string RandomRequestId() {
  // Ids only have to differ among one account's purchases or changes.
  static std::mutex mutex;
  // One generator serves the whole process and is seeded once. Drawing a number changes its state,
  // hence the lock around it.
  static std::mt19937_64 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id = "c";
  for (int word = 0; word < 2; ++word) {
    std::uint64_t bits = generator();
    // Takes the lowest four bits first, so a word ending in 0x1a adds "a" and then "1". The order
    // does not matter for an id.
    for (int i = 0; i < 16; ++i, bits >>= 4) id.push_back(kDigits[bits & 15]);
  }
  return id;
}

}  // namespace

// Paths start with a slash, so trailing ones are cut from the base; otherwise "/v1/time" would be
// joined as "//v1/time".
BackendClient::BackendClient(net::HttpClient& http, std::string baseUrl)
    : http_(http), baseUrl_(std::move(baseUrl)), alive_(std::make_shared<bool>(true)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

// Callbacks still waiting hold their own pointer to this flag, so it outlives the client and tells
// them to do nothing.
BackendClient::~BackendClient() { *alive_ = false; }

// Forgets the session on this side without telling the server. Requests already sent are not
// cancelled, and later calls that need a session fail at once with NotAuthenticated.
void BackendClient::LogOut() {
  token_.clear();
  playerId_.clear();
}

// Reads a UTC time such as "1970-01-02T00:00:00Z" into milliseconds: tm_year 70, tm_mon 0 and
// tm_mday 2 make 86400 seconds, so the result is 86400000. Text that does not yield all six
// numbers, the empty string included, gives an empty result.
std::optional<I> BackendClient::ParseTime(const std::string& text) {
  std::tm tm{};
  int year, month, day, hour, minute, second;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &year, &month, &day, &hour, &minute, &second) != 6) {
    return std::nullopt;
  }
  // The tm struct counts years from 1900 and months from zero.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm takes the fields as UTC, where mktime would shift them by the device's time zone. The
  // cast comes before the multiplication so that the product is worked out in 64 bits.
  return static_cast<I>(timegm(&tm)) * 1000;
}

// At most one of the two callbacks runs, and either may be empty. A null body sends none. The body
// is serialized before the request goes out, so it need not outlive this call.
void BackendClient::Call(const std::string& method, const std::string& path, const json::object* body,
                         bool withSession, OnJson onSuccess, OnError onError) {
  // Here onError runs before Call returns, unlike an error that has to wait for an answer, so
  // callers should have their own state ready before they call.
  if (withSession && token_.empty()) {
    if (onError) onError(LocalError(ErrorCode::NotAuthenticated, "Not signed in"));
    return;
  }
  net::HttpClientRequest request;
  request.method = method;
  request.url = baseUrl_ + path;
  if (body) {
    request.body = json::serialize(*body);
    request.headers["content-type"] = "application/json";
  }
  // A token is attached whenever one is held, even when withSession is false. That parameter just
  // decides whether a missing token stops the call.
  if (!token_.empty()) request.headers["authorization"] = "Bearer " + token_;
  if (!titleId_.empty()) request.headers["x-title-id"] = titleId_;
  // Counted before Send, so the count stays right even if the callback were to run before Send
  // returns.
  ++inFlight_;
  http_.Send(std::move(request), [this, alive = alive_, onSuccess = std::move(onSuccess),
                                  onError = std::move(onError)](const net::HttpClientResult& result) {
    // Must come before the first use of a member: once the client is gone, this points to freed
    // memory, while alive is the lambda's own copy.
    if (!*alive) return;
    // Lowered before the callbacks run, so they see a count without this request and can start
    // another.
    --inFlight_;
    // Success means status 200 and a JSON object. Another status, such as 204, goes to ReadError.
    if (result.transportOk && result.status == 200) {
      boost::system::error_code ec;
      json::value parsed = json::parse(result.body, ec);
      if (!ec && parsed.is_object()) {
        // The parsed object lives until the callback returns, so handlers copy out what they keep.
        // No member is used after this point, which matters if the callback destroys the client.
        if (onSuccess) onSuccess(parsed.as_object());
        return;
      }
      // Not left to ReadError, which would see a status of 200 without an error object and call it
      // InvalidRequest, blaming the request for a bad answer.
      if (onError) {
        ServiceError error;
        error.code = ErrorCode::Internal;
        error.name = "Internal";
        error.number = ApiError::Number(error.code);
        error.message = "Malformed answer from the server";
        error.httpStatus = result.status;
        onError(error);
      }
      return;
    }
    if (onError) onError(ReadError(result));
  });
}

// The common path of the three logins; field is the JSON key under which the route expects the
// credential. It runs without a session, since it is what creates one.
void BackendClient::Login(const std::string& path, const char* field, const std::string& credential, bool create,
                          const InfoRequest& info, On<LoginResult> onSuccess, OnError onError) {
  json::object body{{field, credential}, {"createAccount", create}, {"infoRequest", InfoJson(info)}};
  // Capturing this is sound because Call checks the alive flag before it runs the handler. A
  // failed login does not come here, so an earlier token stays in place.
  Call("POST", path, &body, false,
       [this, onSuccess](const json::object& o) {
         // Stored before onSuccess runs, so the callback can already make calls that need the
         // session.
         token_ = Str(o, "sessionToken");
         playerId_ = Str(o, "playerId");
         LoginResult result{playerId_, o.if_contains("newlyCreated") && o.at("newlyCreated").is_bool() &&
                                           o.at("newlyCreated").as_bool(),
                            ReadInfo(Obj(o, "info"))};
         if (onSuccess) onSuccess(result);
       },
       std::move(onError));
}

// The public logins differ in their route and credential key and leave the rest to Login, so
// another provider needs just those two.
void BackendClient::LoginWithAndroidDeviceId(const std::string& androidId, bool createAccount, const InfoRequest& info,
                                             On<LoginResult> onSuccess, OnError onError) {
  Login("/v1/login/android", "androidId", androidId, createAccount, info, std::move(onSuccess), std::move(onError));
}

void BackendClient::LoginWithFacebook(const std::string& accessToken, bool createAccount, const InfoRequest& info,
                                      On<LoginResult> onSuccess, OnError onError) {
  Login("/v1/login/facebook", "accessToken", accessToken, createAccount, info, std::move(onSuccess), std::move(onError));
}

void BackendClient::LoginWithGoogle(const std::string& serverAuthCode, bool createAccount, const InfoRequest& info,
                                    On<LoginResult> onSuccess, OnError onError) {
  Login("/v1/login/google", "serverAuthCode", serverAuthCode, createAccount, info, std::move(onSuccess),
        std::move(onError));
}

// Takes the same request as a login but reads the parts from the top level of the answer, where
// Login finds them under "info".
void BackendClient::GetCombinedInfo(const InfoRequest& info, On<CombinedInfo> onSuccess, OnError onError) {
  json::object body{{"infoRequest", InfoJson(info)}};
  Call("POST", "/v1/info", &body, true, [onSuccess](const json::object& o) { if (onSuccess) onSuccess(ReadInfo(o)); },
       std::move(onError));
}

// An empty id leaves out the parameter and asks for the signed-in player's own profile.
void BackendClient::GetProfile(const std::string& playerId, On<ProfileData> onSuccess, OnError onError) {
  // The id is put into the URL without escaping, so a bad one is refused here before anything is
  // sent.
  if (!playerId.empty() && !IsUrlSafe(playerId)) {
    if (onError) onError(LocalError(ErrorCode::InvalidRequest, "Not a player id"));
    return;
  }
  const std::string path = playerId.empty() ? "/v1/profile" : "/v1/profile?playerId=" + playerId;
  Call("GET", path, nullptr, true,
       [onSuccess](const json::object& o) {
         // The linked platforms stay empty on this path; ReadInfo is the one that fills them.
         if (onSuccess) onSuccess(ProfileData{Str(o, "playerId"), Str(o, "displayName"), Str(o, "avatarUrl"), Str(o, "language"), {}});
       },
       std::move(onError));
}

// Hands on the name from the answer, not the one passed in, so the caller shows what the server
// reports.
void BackendClient::SetDisplayName(const std::string& name, On<std::string> onSuccess, OnError onError) {
  json::object body{{"displayName", name}};
  Call("POST", "/v1/profile/display-name", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(Str(o, "displayName")); }, std::move(onError));
}

// The content of the answer is ignored, here and in the other calls that take an OnDone, but Call
// still requires it to be a JSON object.
void BackendClient::SetAvatarUrl(const std::string& url, OnDone onSuccess, OnError onError) {
  json::object body{{"avatarUrl", url}};
  Call("POST", "/v1/profile/avatar-url", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

void BackendClient::SetLanguage(const std::string& language, OnDone onSuccess, OnError onError) {
  json::object body{{"language", language}};
  Call("POST", "/v1/profile/language", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

void BackendClient::GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                                On<std::map<std::string, UserDataRecord>> onSuccess, OnError onError) {
  json::object body{{"keys", json::array(keys.begin(), keys.end())}};
  // The key is left out for the player's own data instead of being sent empty.
  if (!playerId.empty()) body["playerId"] = playerId;
  Call("POST", "/v1/user-data/get", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(ReadUserData(Obj(o, "data"))); },
       std::move(onError));
}

// The permission applies to the whole request, so public and private values need separate calls.
void BackendClient::UpdateUserData(const std::map<std::string, std::optional<std::string>>& values, bool isPublic,
                                   OnDone onSuccess, OnError onError) {
  json::object data;
  for (const auto& [key, value] : values) {
    if (value) data[key] = *value;
    else data[key] = nullptr;
  }
  json::object body{{"data", std::move(data)}, {"permission", isPublic ? "public" : "private"}};
  Call("POST", "/v1/user-data/update", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

void BackendClient::UpdateStatistic(const std::string& name, I value, OnDone onSuccess, OnError onError) {
  // The route takes a list, so a single statistic travels as a list of one.
  json::object body{{"statistics", json::array{json::object{{"name", name}, {"value", value}}}}};
  Call("POST", "/v1/statistics/update", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

// Sends the same request as UpdateStatistic but reports the value the server answers with, which
// can differ from the one sent.
void BackendClient::UpdateStatisticValue(const std::string& name, I value, On<I> onSuccess, OnError onError) {
  json::object body{{"statistics", json::array{json::object{{"name", name}, {"value", value}}}}};
  Call("POST", "/v1/statistics/update", &body, true,
       [onSuccess, value](const json::object& o) {
         // Sending 50 and getting back a first entry with value 80 reports 80. An answer without a
         // usable entry reports the 50 that was sent.
         I written = value;
         if (const json::value* list = o.if_contains("statistics"); list && list->is_array() && !list->as_array().empty() &&
                                                                     list->as_array()[0].is_object())
           written = Int(list->as_array()[0].as_object(), "value", value);
         if (onSuccess) onSuccess(written);
       },
       std::move(onError));
}

void BackendClient::ClaimWeeklyPrize(On<WeeklyPrize> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/leaderboard/weekly-prize", &body, true,
       [onSuccess](const json::object& o) {
         if (!onSuccess) return;
         WeeklyPrize p;
         p.version = Int(o, "version");
         // The default of -1 keeps a missing place apart from place 0.
         p.place = Int(o, "place", -1);
         p.prize = Int(o, "prize");
         // Anything but a JSON true counts as not paid, so at() and as_bool() are reached just
         // when the key exists and holds a bool.
         p.paid = o.contains("paid") && o.at("paid").is_bool() && o.at("paid").as_bool();
         p.balance = Int(o, "balance");
         onSuccess(p);
       },
       std::move(onError));
}

void BackendClient::GetLeaderboard(const std::string& statistic, I startPosition, I maxResults,
                                   std::optional<I> version, On<BoardResult> onSuccess, OnError onError) {
  json::object body{{"statistic", statistic}, {"startPosition", startPosition}, {"maxResults", maxResults}};
  // Left out when unset, so the choice of version is then the server's.
  if (version) body["version"] = *version;
  Call("POST", "/v1/leaderboard", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(ReadBoard(o)); }, std::move(onError));
}

// The body names no player; the session token tells the server who is asking.
void BackendClient::GetLeaderboardAroundPlayer(const std::string& statistic, I maxResults, std::optional<I> version,
                                               On<BoardResult> onSuccess, OnError onError) {
  json::object body{{"statistic", statistic}, {"maxResults", maxResults}};
  if (version) body["version"] = *version;
  Call("POST", "/v1/leaderboard/around", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(ReadBoard(o)); }, std::move(onError));
}

// An empty changeId gets a new random id on each call. A caller that wants to repeat one change
// under one id must make it with NewRequestId and pass it both times.
void BackendClient::AddCurrency(const std::string& currency, I amount, const std::string& reason,
                                const std::string& changeId, On<I> onSuccess, OnError onError) {
  json::object body{{"currency", currency}, {"amount", amount}, {"reason", reason},
                    {"changeId", changeId.empty() ? RandomRequestId() : changeId}};
  Call("POST", "/v1/currency/add", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(Int(o, "balance")); }, std::move(onError));
}

// The route sets the direction, so amount is sent as given and is not negated here.
void BackendClient::SubtractCurrency(const std::string& currency, I amount, const std::string& reason,
                                     const std::string& changeId, On<I> onSuccess, OnError onError) {
  json::object body{{"currency", currency}, {"amount", amount}, {"reason", reason},
                    {"changeId", changeId.empty() ? RandomRequestId() : changeId}};
  Call("POST", "/v1/currency/subtract", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(Int(o, "balance")); }, std::move(onError));
}

// Gives ids of the same form as those filled in for an empty changeId or purchaseId, so a caller
// can keep one for a retry.
std::string BackendClient::NewRequestId() { return RandomRequestId(); }

void BackendClient::GetInventory(On<InventoryResult> onSuccess, OnError onError) {
  Call("GET", "/v1/inventory", nullptr, true,
       [onSuccess](const json::object& o) {
         InventoryResult result;
         for (const json::value& v : Arr(o, "items")) {
           // Skipping what is not an object meets ReadInstance's precondition.
           if (v.is_object()) result.items.push_back(ReadInstance(v));
         }
         result.balances = ReadBalances(Obj(o, "balances"));
         if (onSuccess) onSuccess(result);
       },
       std::move(onError));
}

// The caller states the price it showed the player instead of having it looked up here, and the
// server can refuse with WrongPrice. An empty purchaseId is filled in as for currency changes.
void BackendClient::PurchaseItem(const std::string& catalog, const std::string& itemId, const std::string& currency,
                                 I price, const std::string& purchaseId, On<PurchaseData> onSuccess, OnError onError) {
  json::object body{{"catalog", catalog}, {"itemId", itemId}, {"currency", currency}, {"price", price},
                    {"purchaseId", purchaseId.empty() ? RandomRequestId() : purchaseId}};
  Call("POST", "/v1/inventory/purchase", &body, true,
       [onSuccess](const json::object& o) {
         PurchaseData data;
         // Taken from the answer, because an id made up here for an empty purchaseId is not
         // otherwise given to the caller.
         data.purchaseId = Str(o, "purchaseId");
         data.repeated = o.if_contains("repeated") && o.at("repeated").is_bool() && o.at("repeated").as_bool();
         for (const json::value& v : Arr(o, "items")) {
           if (v.is_object()) data.items.push_back(ReadInstance(v));
         }
         data.balance = Int(o, "balance");
         if (onSuccess) onSuccess(data);
       },
       std::move(onError));
}

void BackendClient::ConsumeItem(const std::string& instanceId, I count, On<ConsumeData> onSuccess, OnError onError) {
  json::object body{{"instanceId", instanceId}, {"count", count}};
  Call("POST", "/v1/inventory/consume", &body, true,
       [onSuccess](const json::object& o) {
         // Read with Int, so a missing count gives 0, where ReadInstance would leave it empty.
         if (onSuccess) onSuccess(ConsumeData{Str(o, "instanceId"), Str(o, "itemId"), Int(o, "remainingUses")});
       },
       std::move(onError));
}

// Needs no session, so the catalog can be loaded before login.
void BackendClient::GetCatalog(const std::string& version, On<std::vector<CatalogItemData>> onSuccess,
                               OnError onError) {
  std::string path = "/v1/catalog";
  // A version that is empty or not fit for a URL is dropped and the plain path is requested;
  // GetProfile, by contrast, reports an error for a bad id.
  if (IsUrlSafe(version)) path += "?version=" + version;
  Call("GET", path, nullptr, false,
       [onSuccess](const json::object& o) {
         std::vector<CatalogItemData> items;
         for (const json::value& v : Arr(o, "items")) {
           if (!v.is_object()) continue;
           const json::object& io = v.as_object();
           // The braces fill the fields by position, with the empty pair standing for the prices
           // added below. An item without prices keeps an empty list.
           CatalogItemData item{Str(io, "itemId"), Str(io, "displayName"), Str(io, "description"), {}, OptInt(io, "uses")};
           for (const json::value& p : Arr(io, "prices")) {
             if (p.is_object()) item.prices.emplace_back(Str(p.as_object(), "currency"), Int(p.as_object(), "amount"));
           }
           items.push_back(std::move(item));
         }
         if (onSuccess) onSuccess(items);
       },
       std::move(onError));
}

// The force flag is passed on as it is; what happens to an identity already linked elsewhere is
// settled by the server and comes back as success or error.
void BackendClient::LinkAndroidDeviceId(const std::string& androidId, bool force, OnDone onSuccess, OnError onError) {
  json::object body{{"androidId", androidId}, {"force", force}};
  Call("POST", "/v1/link/android", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

// No device id is sent, so the session alone says whose link is to go. The empty object still
// makes Call send a JSON body and content type.
void BackendClient::UnlinkAndroidDeviceId(OnDone onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/unlink/android", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

void BackendClient::LinkFacebook(const std::string& accessToken, bool force, OnDone onSuccess, OnError onError) {
  json::object body{{"accessToken", accessToken}, {"force", force}};
  Call("POST", "/v1/link/facebook", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

void BackendClient::LinkGoogle(const std::string& serverAuthCode, bool force, OnDone onSuccess, OnError onError) {
  json::object body{{"serverAuthCode", serverAuthCode}, {"force", force}};
  Call("POST", "/v1/link/google", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

void BackendClient::WritePlayerEvent(const std::string& name, const std::map<std::string, std::string>& fields,
                                     OnDone onSuccess, OnError onError) {
  // The fields go into an object of their own, so one called "name" cannot overwrite the event's
  // name. Their values are sent as strings, numbers included.
  json::object eventBody;
  for (const auto& [k, v] : fields) eventBody[k] = v;
  json::object body{{"name", name}, {"body", std::move(eventBody)}};
  Call("POST", "/v1/events", &body, true, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

// Works without a session. An answer without the field gives 0, so callers should not take 0 for a
// real time.
void BackendClient::GetTime(On<I> onSuccess, OnError onError) {
  Call("GET", "/v1/time", nullptr, false,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(Int(o, "unixMs")); }, std::move(onError));
}

// The ticket is passed on unread, and is empty if the answer had none.
void BackendClient::GetRoomTicket(On<std::string> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/rooms/ticket", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(Str(o, "ticket")); }, std::move(onError));
}

// The four match methods share this, because stake, report, status and forfeit are answered in the
// same shape. The temporaries they pass as body are fine, as Call serializes it before sending.
void BackendClient::MatchCall(const std::string& path, const json::object& body, On<MatchState> onSuccess,
                              OnError onError) {
  Call("POST", path, &body, true,
       [onSuccess](const json::object& o) {
         MatchState m;
         m.room = Str(o, "room");
         m.match = Str(o, "match");
         m.state = Str(o, "state");
         m.outcome = Str(o, "outcome");
         m.stake = Int(o, "stake");
         m.players = Int(o, "players");
         m.reports = Int(o, "reports");
         m.pot = Int(o, "pot");
         m.payout = Int(o, "payout");
         m.balance = Int(o, "balance");
         // A missing flag means the stake or report is treated as new.
         m.repeated = o.if_contains("repeated") && o.at("repeated").is_bool() && o.at("repeated").as_bool();
         if (onSuccess) onSuccess(m);
       },
       std::move(onError));
}

void BackendClient::StakeMatch(const std::string& room, const std::string& match, I bestOf, On<MatchState> onSuccess,
                               OnError onError, const std::string& seatProof) {
  json::object body{{"room", room}, {"match", match}, {"bestOf", bestOf}};
  // Left out when there is no proof, so the server does not get an empty one to check.
  if (!seatProof.empty()) body["seatProof"] = seatProof;
  MatchCall("/v1/match/stake", std::move(body), std::move(onSuccess), std::move(onError));
}

void BackendClient::ReportMatch(const std::string& room, const std::string& match, const std::string& digest,
                                const std::vector<std::string>& winners, On<MatchState> onSuccess, OnError onError) {
  json::array list;
  for (const std::string& w : winners) list.push_back(json::string(w));
  MatchCall("/v1/match/report",
            json::object{{"room", room}, {"match", match}, {"digest", digest}, {"winners", std::move(list)}},
            std::move(onSuccess), std::move(onError));
}

void BackendClient::MatchStatus(const std::string& room, const std::string& match, On<MatchState> onSuccess,
                                OnError onError) {
  MatchCall("/v1/match/status", json::object{{"room", room}, {"match", match}}, std::move(onSuccess),
            std::move(onError));
}

// Uses the same route as ReportMatch, with the forfeit flag in place of the digest and winners.
void BackendClient::ForfeitMatch(const std::string& room, const std::string& match, On<MatchState> onSuccess,
                                 OnError onError) {
  MatchCall("/v1/match/report", json::object{{"room", room}, {"match", match}, {"forfeit", true}},
            std::move(onSuccess), std::move(onError));
}

// Does not ask for a session, so a player who cannot sign in can still write; Call attaches the
// token if there is one. Unlike event fields, these go in at the top level of the body.
void BackendClient::SendSupportMessage(const std::map<std::string, std::string>& fields, OnDone onSuccess,
                                       OnError onError) {
  json::object body;
  for (const auto& [k, v] : fields) body[k] = v;
  Call("POST", "/v1/support", &body, false, [onSuccess](const json::object&) { if (onSuccess) onSuccess(); },
       std::move(onError));
}

namespace {

// Reads the answer shared by the daily, free-coin, video and match-win rewards.
RewardGrant GrantOf(const json::object& o) { return {Int(o, "amount"), Int(o, "balance")}; }

// False when the key is missing or holds something other than a bool, such as 1 or "true".
bool Flag(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_bool() && v->as_bool();
}

}  // namespace

void BackendClient::GetDailyReward(On<DailyRewardData> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/rewards/daily", &body, true,
       [onSuccess](const json::object& o) {
         if (onSuccess) {
           // The values are matched by position, so their order must follow the fields of
           // DailyRewardData: a swap of ready and restarted would still compile.
           onSuccess({Int(o, "day"), Int(o, "prize"), Flag(o, "ready"), Flag(o, "restarted"), Int(o, "secondsLeft")});
         }
       },
       std::move(onError));
}

// The request names no amount or day; the caller learns what was granted from the answer.
void BackendClient::ClaimDailyReward(On<RewardGrant> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/rewards/daily/claim", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(GrantOf(o)); }, std::move(onError));
}

void BackendClient::GetFreeCoins(On<FreeCoinsData> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/rewards/free-coins", &body, true,
       [onSuccess](const json::object& o) {
         // Filled by position like the daily reward, so the order matters here too.
         if (onSuccess) onSuccess({Int(o, "amount"), Flag(o, "ready"), Int(o, "secondsLeft")});
       },
       std::move(onError));
}

void BackendClient::ClaimFreeCoins(On<RewardGrant> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/rewards/free-coins/claim", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(GrantOf(o)); }, std::move(onError));
}

// The token is not inspected here, so an expired one is still sent and is turned down by the
// server.
void BackendClient::RedeemVideoReward(const std::string& rewardToken, On<RewardGrant> onSuccess, OnError onError) {
  json::object body{{"rewardToken", rewardToken}};
  Call("POST", "/v1/rewards/video/redeem", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(GrantOf(o)); }, std::move(onError));
}

void BackendClient::ReportMatchWin(int tableSize, I bonus, On<RewardGrant> onSuccess, OnError onError) {
  json::object body{{"tableSize", tableSize}, {"bonus", bonus}};
  Call("POST", "/v1/rewards/match-win", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(GrantOf(o)); }, std::move(onError));
}

void BackendClient::OpenPack(const std::string& itemId, On<PackOpenData> onSuccess, OnError onError) {
  json::object body{{"itemId", itemId}};
  Call("POST", "/v1/packs/open", &body, true,
       [onSuccess](const json::object& o) {
         if (!onSuccess) return;
         // The partner list starts empty and is filled below; the other fields are set by
         // position.
         PackOpenData data{Str(o, "itemId"), {}, Int(o, "remainingUses"), Str(o, "unlockedAvatars")};
         if (const json::value* list = o.if_contains("partners"); list && list->is_array()) {
           for (const json::value& id : list->as_array()) {
             // Entries that are not integers are skipped, so the result can be shorter than the
             // list in the answer.
             if (id.is_int64()) data.partners.push_back(static_cast<int>(id.as_int64()));
           }
         }
         onSuccess(data);
       },
       std::move(onError));
}

// The caller must keep the id it gets, because FinishCup needs it to name the same cup.
void BackendClient::StartCup(On<std::string> onSuccess, OnError onError) {
  json::object body;
  Call("POST", "/v1/cup/start", &body, true,
       [onSuccess](const json::object& o) { if (onSuccess) onSuccess(Str(o, "cupId")); }, std::move(onError));
}

void BackendClient::FinishCup(const std::string& cupId, bool won, On<CupFinishData> onSuccess, OnError onError) {
  json::object body{{"cupId", cupId}, {"won", won}};
  Call("POST", "/v1/cup/finish", &body, true,
       [onSuccess](const json::object& o) {
         if (!onSuccess) return;
         // Taken from the answer and not from the argument, so the result reflects what the server
         // accepted.
         CupFinishData data{Flag(o, "won"), {}};
         // A missing or null prize leaves prizeInstanceId empty, which is how a caller can tell
         // that nothing was awarded.
         if (const json::value* prize = o.if_contains("prize"); prize && prize->is_object()) {
           data.prizeInstanceId = Str(prize->as_object(), "instanceId");
         }
         onSuccess(data);
       },
       std::move(onError));
}

}  // namespace cloud

/*
 * Pulls typed values out of a parsed JSON body, within limits the caller passes in. The readers
 * share one lookup and treat an absent key and an explicit null alike: they give a fallback or an
 * empty result, or refuse when the field is required. A present value is checked for its type
 * before its size or range, and a failed check throws ApiError, so a value taken from the body has
 * passed them all.
 */
#include "platform/cloud/server/RouteFields.h"

#include <boost/json.hpp>

namespace cloud::fields {
namespace json = boost::json;
using I = std::int64_t;

// Because this never returns, Int can dereference its optional after calling it without a second
// check.
[[noreturn]] void Invalid(const std::string& message) { throw ApiError(ErrorCode::InvalidRequest, message); }

const json::value* Field(const json::object& o, std::string_view key) { return o.if_contains(key); }

// maxBytes is inclusive and counts UTF-8 bytes, so "é" uses two. A present but empty string
// satisfies required.
std::string String(const json::object& o, std::string_view key, size_t maxBytes, bool required) {
  const json::value* v = Field(o, key);
  if (!v || v->is_null()) {
    if (required) Invalid(std::string(key) + " is required");
    return {};
  }
  if (!v->is_string()) Invalid(std::string(key) + " must be a string");
  if (v->as_string().size() > maxBytes) {
    throw ApiError(ErrorCode::ValueTooLarge, std::string(key) + " is longer than " + std::to_string(maxBytes) + " bytes");
  }
  return std::string(v->as_string());
}

I Int(const json::object& o, std::string_view key, I min, I max, std::optional<I> fallback) {
  const json::value* v = Field(o, key);
  if (!v || v->is_null()) {
    if (!fallback) Invalid(std::string(key) + " is required");
    // The fallback is returned as it is, not held to min and max.
    return *fallback;
  }
  // Boost.JSON parses 5.0 as a double, so it is refused here although its value is whole.
  if (!v->is_int64() && !v->is_uint64()) Invalid(std::string(key) + " must be a whole number");
  // Has to come before to_number, which would throw its own error instead of an ApiError for a
  // value beyond int64.
  if (v->is_uint64() && v->as_uint64() > static_cast<std::uint64_t>(max)) {
    throw ApiError(ErrorCode::AmountOutOfRange, std::string(key) + " is out of range");
  }
  const I n = v->to_number<I>();
  if (n < min || n > max) throw ApiError(ErrorCode::AmountOutOfRange, std::string(key) + " is out of range");
  return n;
}

bool Bool(const json::object& o, std::string_view key, bool fallback) {
  const json::value* v = Field(o, key);
  if (!v || v->is_null()) return fallback;
  if (!v->is_bool()) Invalid(std::string(key) + " must be true or false");
  return v->as_bool();
}

// The result refers into o or to the static empty object, so o must outlive its use.
const json::object& Object(const json::object& o, std::string_view key) {
  static const json::object kEmpty;
  const json::value* v = Field(o, key);
  if (!v || v->is_null()) return kEmpty;
  if (!v->is_object()) Invalid(std::string(key) + " must be an object");
  return v->as_object();
}

std::vector<std::string> StringList(const json::object& o, std::string_view key, size_t maxItems, size_t maxBytes) {
  std::vector<std::string> out;
  const json::value* v = Field(o, key);
  if (!v || v->is_null()) return out;
  if (!v->is_array()) Invalid(std::string(key) + " must be a list");
  if (v->as_array().size() > maxItems) Invalid(std::string(key) + " has too many entries");
  for (const json::value& item : v->as_array()) {
    if (!item.is_string()) Invalid(std::string(key) + " must hold strings");
    if (item.as_string().size() > maxBytes) throw ApiError(ErrorCode::ValueTooLarge, std::string(key) + " entry too long");
    out.emplace_back(item.as_string());
  }
  return out;
}

bool IsSafeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

void CheckToken(const std::string& text, std::string_view what, size_t maxBytes, ErrorCode code) {
  if (text.empty() || text.size() > maxBytes) {
    throw ApiError(code, std::string(what) + " must be 1 to " + std::to_string(maxBytes) + " characters");
  }
  for (char c : text) {
    if (!IsSafeChar(c)) throw ApiError(code, std::string(what) + " may only hold letters, digits, '_', '-' and '.'");
  }
}

}  // namespace cloud::fields

#pragma once
// Reading a route's JSON body: each field checked for its type, size and
// range, anything else refused with an ApiError naming the field. Shared by
// every route table of the backend.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "platform/cloud/api/ApiError.h"

namespace cloud::fields {

[[noreturn]] void Invalid(const std::string& message);
const boost::json::value* Field(const boost::json::object& o, std::string_view key);
std::string String(const boost::json::object& o, std::string_view key, size_t maxBytes, bool required = true);
std::int64_t Int(const boost::json::object& o, std::string_view key, std::int64_t min, std::int64_t max,
                 std::optional<std::int64_t> fallback = std::nullopt);
bool Bool(const boost::json::object& o, std::string_view key, bool fallback);
const boost::json::object& Object(const boost::json::object& o, std::string_view key);
std::vector<std::string> StringList(const boost::json::object& o, std::string_view key, size_t maxItems,
                                    size_t maxBytes);
bool IsSafeChar(char c);
// Keys, item ids, purchase ids, device ids: a plain alphabet keeps them out
// of trouble in logs, URLs and files whatever the client sends.
void CheckToken(const std::string& text, std::string_view what, size_t maxBytes,
                ErrorCode code = ErrorCode::InvalidKey);

}  // namespace cloud::fields

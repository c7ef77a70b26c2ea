#pragma once
// Finds a member of a JSON object in the text it came in, so the relay can
// forward a value as the bytes the client sent. Only for text a JSON parser
// has already accepted as an object.

#include <optional>
#include <string_view>

namespace rooms {

// The value of key at the top level of object, exactly as written; nullopt
// when the key is absent, written twice, or some key is written with escapes
// (which might spell it), so the caller falls back on the parsed value.
std::optional<std::string_view> RawMember(std::string_view object, std::string_view key);

}  // namespace rooms

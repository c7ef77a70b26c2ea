/*
 * Walks the text of an object with one index that the skip helpers move past keys and values,
 * without building or validating anything. RawMember compares each key on the way and returns a
 * view into its input, so that text must outlive the result.
 */
#include "platform/rooms/protocol/RawJson.h"

namespace rooms {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void SkipSpace(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsSpace(s[i])) ++i;
}

// From the opening quote to past the closing one; true when it held an escape.
bool SkipString(std::string_view s, std::size_t& i) {
  bool escaped = false;
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      escaped = true;
      // Steps over the escaped character, so that \" does not end the string.
      ++i;
    } else if (s[i] == '"') {
      ++i;
      break;
    }
  }
  return escaped;
}

void SkipValue(std::string_view s, std::size_t& i) {
  if (i >= s.size()) return;
  if (s[i] == '"') {
    SkipString(s, i);
    return;
  }
  if (s[i] == '{' || s[i] == '[') {
    // For [1,{"x":2}] depth runs 1, 2, 1, 0, and the scan stops just past the last bracket.
    int depth = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == '"') {
        // Brackets inside a string must not change depth.
        SkipString(s, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      else if (c == '}' || c == ']') --depth;
      ++i;
      if (depth == 0) return;
    }
    return;
  }
  while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !IsSpace(s[i])) ++i;
}

}  // namespace

std::optional<std::string_view> RawMember(std::string_view s, std::string_view key) {
  std::size_t i = 0;
  SkipSpace(s, i);
  if (i >= s.size() || s[i] != '{') return std::nullopt;
  ++i;
  std::optional<std::string_view> found;
  while (true) {
    SkipSpace(s, i);
    if (i >= s.size() || s[i] != '"') break;  // '}' or malformed
    std::size_t keyStart = i + 1;
    bool escaped = SkipString(s, i);
    // i is already past the closing quote: in {"ab":1} keyStart is 2 and i is 5, giving length 2.
    std::string_view name = s.substr(keyStart, i - 1 - keyStart);
    if (escaped) return std::nullopt;
    SkipSpace(s, i);
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    SkipSpace(s, i);
    std::size_t valueStart = i;
    SkipValue(s, i);
    if (name == key) {
      // The walk goes on after a match just to notice a second one.
      if (found) return std::nullopt;
      found = s.substr(valueStart, i - valueStart);
    }
    SkipSpace(s, i);
    if (i < s.size() && s[i] == ',') ++i;
    else break;
  }
  return found;
}

}  // namespace rooms

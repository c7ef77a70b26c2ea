/*
 * Parses one integer, number or truth value out of text. Int and Float take the same path: Trim
 * the blanks, drop one leading plus sign, and accept the from_chars result only when it used up
 * the whole text. Failure comes back as an empty optional, so a caller can tell bad text from a
 * real 0 or false.
 */
#include "game/util/TextParse.h"

#include <cctype>
#include <charconv>
#include <string>

namespace truco {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// from_chars takes no '+', but people and other programs write one.
std::string_view SkipPlus(std::string_view text) {
  // A lone "+" stays and fails later as no number. In "+-3" the plus stays too, since dropping it
  // would let the text pass as -3.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::string_view TextParse::Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::optional<int> TextParse::Int(std::string_view text) {
  text = SkipPlus(Trim(text));
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For "12a" from_chars reads 12 and reports no error, so the end position is checked too; a
  // value out of range is reported through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> TextParse::Float(std::string_view text) {
  text = SkipPlus(Trim(text));
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> TextParse::Bool(std::string_view text) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

}  // namespace truco

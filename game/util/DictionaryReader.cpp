/*
 * Turns a found text value into a bool, int or float through TextParse. When the conversion yields
 * nothing, it logs the read, the key and the raw text, and the caller's default is returned.
 */
#include "game/util/DictionaryReader.h"

#include "game/util/TextParse.h"
#include "platform/engine/core/Debug.h"

namespace truco {
namespace {

// Builds a line such as "ReadInt failed parse key=coins value=abc" on the ordinary log channel.
void LogFailure(std::string_view what, std::string_view key, std::string_view value) {
  std::string line(what);
  line += " failed parse key=";
  line += key;
  line += " value=";
  line += value;
  engine::Debug::Log(line);
}

}  // namespace

bool DictionaryReader::ParseBool(std::string_view key, std::string_view value, bool defaultValue) {
  if (auto parsed = TextParse::Bool(value)) return *parsed;
  LogFailure("ReadBool", key, value);
  return defaultValue;
}

int DictionaryReader::ParseInt(std::string_view key, std::string_view value, int defaultValue) {
  if (auto parsed = TextParse::Int(value)) return *parsed;
  LogFailure("ReadInt", key, value);
  return defaultValue;
}

float DictionaryReader::ParseFloat(std::string_view key, std::string_view value, float defaultValue) {
  if (auto parsed = TextParse::Float(value)) return *parsed;
  LogFailure("ReadFloat", key, value);
  return defaultValue;
}

}  // namespace truco

#pragma once
// Typed reads out of the text maps the backend hands over (user data, title
// data, sign-in records). A value that is present but unreadable is logged
// with its key and read as the caller's default, never thrown.

#include <string>
#include <string_view>

#include "game/util/DateTimeExtensions.h"

namespace truco {

class DictionaryReader {
 public:
  // Works for text-to-int and text-to-text maps (any map with find()).
  template <class Map>
  static typename Map::mapped_type Read(const Map& data, const std::string& key,
                                        typename Map::mapped_type defaultValue) {
    auto it = data.find(key);
    return it == data.end() ? defaultValue : it->second;
  }

  template <class Map>
  static bool Has(const Map& data, const std::string& key) {
    return data.find(key) != data.end();
  }

  // "True"/"False" in any letter case.
  template <class Map>
  static bool ReadBool(const Map& data, const std::string& key, bool defaultValue) {
    auto it = data.find(key);
    return it == data.end() ? defaultValue : ParseBool(key, it->second, defaultValue);
  }

  template <class Map>
  static int ReadInt(const Map& data, const std::string& key, int defaultValue) {
    auto it = data.find(key);
    return it == data.end() ? defaultValue : ParseInt(key, it->second, defaultValue);
  }

  template <class Map>
  static float ReadFloat(const Map& data, const std::string& key, float defaultValue) {
    auto it = data.find(key);
    return it == data.end() ? defaultValue : ParseFloat(key, it->second, defaultValue);
  }

  // Read by DateTimeExtensions::ToDateTime; an unreadable text is not logged.
  template <class Map>
  static DateTime ReadDateTime(const Map& data, const std::string& key, DateTime defaultValue) {
    auto it = data.find(key);
    if (it == data.end()) return defaultValue;
    return DateTimeExtensions::ToDateTime(it->second).value_or(defaultValue);
  }

  static bool ParseBool(std::string_view key, std::string_view value, bool defaultValue);
  static int ParseInt(std::string_view key, std::string_view value, int defaultValue);
  static float ParseFloat(std::string_view key, std::string_view value, float defaultValue);
};

}  // namespace truco

#pragma once
// A value written as text the way the game shows and logs values: numbers in
// their shortest exact form with a point ("1.5", "3"), truth values as "True"
// and "False", text as it is, anything else through its stream output.

#include <charconv>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace truco {

template <class T>
std::string ValueText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_enum_v<T>) {
    return ValueText(static_cast<std::underlying_type_t<T>>(value));
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}

}  // namespace truco

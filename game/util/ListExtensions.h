#pragma once
// Lists written as text, and lists of screen elements that may have been
// destroyed while held.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "game/util/ValueText.h"
#include "platform/engine/core/Ref.h"

namespace truco {

class ListExtensions {
 public:
  // Every element followed by the separator; an absent list gives "".
  template <class Range>
  static std::string ToStringValues(const Range* array, std::string_view separator) {
    return array ? ToStringValues(*array, separator) : std::string();
  }
  template <class Range>
  static std::string ToStringValues(const Range& array, std::string_view separator) {
    std::string text;
    for (const auto& element : array) {
      text += ValueText(element);
      text += separator;
    }
    return text;
  }

  // Held, but the element behind it has been destroyed.
  template <class T>
  static bool IsDestroyed(const engine::Ref<T>& element) {
    return element.IsDestroyed();
  }

  // Drops destroyed (and empty) handles, keeping the order of the rest.
  template <class T>
  static void RemoveAllNull(std::vector<engine::Ref<T>>& list) {
    std::erase_if(list, [](const engine::Ref<T>& element) { return !element; });
  }
};

}  // namespace truco

/*
 * Converts a cell to the type asked for, whichever alternative it holds; an index past the row
 * throws std::out_of_range, not SqlError.
 */
#include "platform/cloud/db/SqlTypes.h"

#include <charconv>

namespace cloud {

std::int64_t SqlRow::Int(size_t i) const {
  const SqlValue& v = cells.at(i);
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  if (const auto* s = std::get_if<std::string>(&v)) {
    std::int64_t out = 0;
    auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
    // The whole text must parse: "12x" stops at the x and throws, as do empty text and overflow.
    if (ec != std::errc() || ptr != s->data() + s->size()) throw SqlError("cell is not an integer: " + *s);
    return out;
  }
  // NULL reads as 0 here and as "" in Text; IsNull tells them apart.
  return 0;
}

std::string SqlRow::Text(size_t i) const {
  const SqlValue& v = cells.at(i);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  return {};
}

}  // namespace cloud

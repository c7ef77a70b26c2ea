/*
 * Parses a translation file into two stores, plain keys in a hash map and keys with {n} holes as
 * split templates, and looks texts up in both. A look-up lower-cases the text, tries the plain
 * keys, then matches the templates and fills the best one's value with the captured parts. If the
 * whole text finds nothing, it is tried again with trailing dots taken off. Keys are lower-cased
 * on the way in, so a text must be lower-cased the same way before it is compared.
 */
#include "game/i18n/LocalizationTable.h"

#include <boost/json.hpp>

#include <functional>

#include "platform/engine/core/Utf8.h"

namespace truco {
namespace json = boost::json;
using engine::Utf8;

namespace {

// "{n}" at `i`: its n, and the length of the hole's mark.
std::optional<std::pair<int, size_t>> HoleAt(std::string_view s, size_t i) {
  // `i` must lie inside `s`; the callers' loops see to that.
  if (s[i] != '{') return std::nullopt;
  size_t k = i + 1;
  int n = 0;
  while (k < s.size() && s[k] >= '0' && s[k] <= '9' && k - i <= 2) n = n * 10 + (s[k++] - '0');
  // At least one digit and at most two: "{12}" is hole 12 with length 4, while "{}" and "{123}"
  // are ordinary text.
  if (k == i + 1 || k >= s.size() || s[k] != '}') return std::nullopt;
  return std::pair{n, k + 1 - i};
}

}  // namespace

void LocalizationTable::Clear() {
  exact_.clear();
  templates_.clear();
  templateKeys_.clear();
  keys_.clear();
}

// A false return leaves the table as it was, because it is cleared only after the document has
// proved usable. True can still come with problems, one for each item skipped.
bool LocalizationTable::Parse(std::string_view text, std::vector<std::string>* problems) {
  auto problem = [&](std::string line) {
    if (problems) problems->push_back(std::move(line));
  };
  json::error_code ec;
  json::value doc = json::parse(text, ec);
  if (ec || !doc.is_object() || !doc.as_object().contains("items") || !doc.as_object().at("items").is_array()) {
    problem("not a translation file: " + (ec ? ec.message() : std::string("no items")));
    return false;
  }
  Clear();
  for (const json::value& item : doc.as_object().at("items").as_array()) {
    const json::object* o = item.if_object();
    // if_string gives null for a value of another type, so a number as key or value counts as
    // malformed instead of throwing.
    const json::string* key = o && o->contains("key") ? o->at("key").if_string() : nullptr;
    const json::string* value = o && o->contains("value") ? o->at("value").if_string() : nullptr;
    if (!key || !value || key->empty()) {
      problem("an item without a key and a value: " + json::serialize(item));
      continue;
    }
    if (!Add(std::string(*key), std::string(*value))) problem("__already exist localization key=" + std::string(*key));
  }
  return true;
}

// The first of two keys equal after lower-casing wins, in either store. keys_ gets the original
// spelling, and only for entries that were accepted.
bool LocalizationTable::Add(const std::string& key, const std::string& value) {
  const std::string lower = Utf8::ToLower(key);
  if (auto t = ParseTemplate(lower, value)) {
    if (templateKeys_.count(lower)) return false;
    templateKeys_.emplace(lower, templates_.size());
    templates_.push_back(std::move(*t));
  } else if (!exact_.emplace(lower, value).second) {
    return false;
  }
  keys_.push_back(key);
  return true;
}

// Cuts a key at its holes: "{0} pediu truco!" gives the literals "" and " pediu truco!", the hole
// 0 and a fixedLength of 13. Nothing comes back for a key without holes or with two adjacent ones,
// and Add then stores it as a plain key.
std::optional<LocalizationTable::Template> LocalizationTable::ParseTemplate(const std::string& lowerKey,
                                                                             const std::string& value) {
  Template t;
  std::string literal;
  for (size_t i = 0; i < lowerKey.size();) {
    if (auto hole = HoleAt(lowerKey, i)) {
      // Two holes side by side could split their text anywhere: not a template.
      if (!t.holes.empty() && literal.empty()) return std::nullopt;
      t.literals.push_back(std::move(literal));
      // A moved-from string has no guaranteed content, so it is emptied before collecting the next
      // literal.
      literal.clear();
      t.holes.push_back(hole->first);
      i += hole->second;
    } else {
      literal += lowerKey[i++];
    }
  }
  if (t.holes.empty()) return std::nullopt;
  t.literals.push_back(std::move(literal));
  for (const auto& l : t.literals) t.fixedLength += l.size();
  t.value = value;
  return t;
}

// Positions are found in `lower` but the captures are cut from `text` to keep their letter case,
// so both must line up byte for byte.
std::optional<std::vector<std::string>> LocalizationTable::Match(const Template& t, std::string_view text,
                                                                  std::string_view lower) {
  const std::string& first = t.literals.front();
  const std::string& last = t.literals.back();
  // One byte per hole at least. This also keeps the subtraction below from wrapping, and the first
  // and last literals from overlapping.
  if (lower.size() < t.fixedLength + t.holes.size()) return std::nullopt;
  if (lower.substr(0, first.size()) != first || lower.substr(lower.size() - last.size()) != last)
    return std::nullopt;
  const size_t end = lower.size() - last.size();  // where the last hole stops
  std::vector<size_t> starts(t.holes.size()), stops(t.holes.size());
  // Places hole k from `pos`; each hole takes at least one byte and as few as
  // let the rest match.
  std::function<bool(size_t, size_t)> place = [&](size_t k, size_t pos) {
    starts[k] = pos;
    // The last hole has no choice: it runs up to the closing literal, already checked above, and
    // fails only if that leaves it empty.
    if (k + 1 == t.holes.size()) {
      stops[k] = end;
      return end > pos;
    }
    const std::string& next = t.literals[k + 1];
    // Searching from pos + 1 gives the hole its one byte. With "{0} x {1}" and "a x b x c", the
    // first " x " is at 1, so the holes take "a" and "b x c". If the rest fails, the next
    // occurrence is tried.
    for (size_t p = lower.find(next, pos + 1); p != std::string_view::npos && p + next.size() < end + 1;
         p = lower.find(next, p + 1)) {
      stops[k] = p;
      if (place(k + 1, p + next.size())) return true;
    }
    return false;
  };
  if (!place(0, first.size())) return std::nullopt;
  std::vector<std::string> captures;
  for (size_t k = 0; k < t.holes.size(); ++k) captures.emplace_back(text.substr(starts[k], stops[k] - starts[k]));
  return captures;
}

// Holes are matched by number and not by position, so a translation may reorder them, repeat one
// or leave one out.
std::string LocalizationTable::Fill(const Template& t, const std::vector<std::string>& captures) const {
  std::string out;
  const std::string& v = t.value;
  for (size_t i = 0; i < v.size();) {
    auto hole = HoleAt(v, i);
    size_t k = 0;
    while (hole && k < t.holes.size() && t.holes[k] != hole->first) ++k;
    // A number the key does not have is copied as ordinary text, braces included.
    if (!hole || k == t.holes.size()) {
      out += v[i++];
      continue;
    }
    const std::string& part = captures[k];
    // Only plain keys are tried for a part, so filling never recurses into templates. The part is
    // appended without being scanned again, so braces inside a captured name stay as they are.
    auto it = exact_.find(Utf8::ToLower(part));
    out += it == exact_.end() ? part : Utf8::IsAllUpper(part) ? Utf8::ToUpper(it->second) : it->second;
    i += hole->second;
  }
  return out;
}

std::optional<std::string> LocalizationTable::Find(std::string_view text) const {
  // The whole text goes first, so a key that has its own dots is preferred to the same key without
  // them.
  if (auto found = FindWhole(text)) return found;
  // A waiting line grows its dots one at a time: "Conectando.." is "Conectando" and two dots.
  size_t dots = 0;
  while (dots < 3 && dots < text.size() && text[text.size() - 1 - dots] == '.') ++dots;
  // Takes off as few dots as possible first. k stays below the length, so a text of dots alone is
  // never cut down to nothing.
  for (size_t k = 1; k <= dots && k < text.size(); ++k)
    if (auto base = FindWhole(text.substr(0, text.size() - k))) return *base + std::string(k, '.');
  return std::nullopt;
}

std::optional<std::string> LocalizationTable::FindWhole(std::string_view text) const {
  const std::string lower = Utf8::ToLower(text);
  if (auto it = exact_.find(lower); it != exact_.end()) return it->second;
  const Template* best = nullptr;
  std::vector<std::string> bestCaptures;
  for (const Template& t : templates_) {
    // More fixed characters win, and on a tie the earlier template stays. For "Zé pediu truco!",
    // "{0} pediu truco!" fixes 13 and beats "{0} pediu {1}", which fixes 7, whatever their order.
    if (best && t.fixedLength <= best->fixedLength) continue;
    if (auto captures = Match(t, text, lower)) {
      best = &t;
      bestCaptures = std::move(*captures);
    }
  }
  if (!best) return std::nullopt;
  return Fill(*best, bestCaptures);
}

std::optional<std::string> LocalizationTable::Translate(std::string_view text) const {
  auto found = Find(text);
  if (found && Utf8::IsAllUpper(text)) return Utf8::ToUpper(*found);
  return found;
}

}  // namespace truco

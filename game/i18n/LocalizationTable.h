#pragma once
// One language's translations of the game's texts, keyed by the Portuguese
// text itself and found regardless of letter case. A key may be a template
// whose parts vary: "{0} pediu truco!" translates "Zé pediu truco!" into
// "Zé called truco!", each {n} carrying what it matched into the
// translation (a part that is itself a key is translated too). A text
// written in capitals comes back in capitals, so "ATENÇÃO" finds "Atenção".
//
// The file is JSON: {"items": [{"key": "...", "value": "..."}, ...]}.
// Keys differing only in letter case keep the first. Pure: no engine, no
// files; main thread only like everything that shows text.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace truco {

class LocalizationTable {
 public:
  // Reads `json`; `problems` (when given) gets one line per duplicate key or
  // malformed item. False when the text is not such a document at all.
  bool Parse(std::string_view json, std::vector<std::string>* problems = nullptr);
  void Clear();
  bool empty() const { return exact_.empty() && templates_.empty(); }
  size_t size() const { return exact_.size() + templates_.size(); }

  // The translation of `text` as the table writes it: an exact key, else the
  // best template (the one that fixes the most characters); one to three
  // dots after a text that has a translation are kept after it.
  std::optional<std::string> Find(std::string_view text) const;
  // As Find, in capitals when `text` is written in capitals.
  std::optional<std::string> Translate(std::string_view text) const;
  bool Has(std::string_view text) const { return Find(text).has_value(); }

  // The table's keys as written, in file order.
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  struct Template {
    std::vector<std::string> literals;  // lower-cased; one more than the holes
    std::vector<int> holes;             // the {n} of each hole, in order
    std::string value;
    size_t fixedLength = 0;
  };
  std::optional<std::string> FindWhole(std::string_view text) const;
  bool Add(const std::string& key, const std::string& value);
  static std::optional<Template> ParseTemplate(const std::string& lowerKey, const std::string& value);
  // The captures of `t` in `text` (lower-cased as `lower`), or nothing.
  static std::optional<std::vector<std::string>> Match(const Template& t, std::string_view text,
                                                       std::string_view lower);
  std::string Fill(const Template& t, const std::vector<std::string>& captures) const;

  std::unordered_map<std::string, std::string> exact_;  // by lower-cased key
  std::vector<Template> templates_;
  std::unordered_map<std::string, size_t> templateKeys_;
  std::vector<std::string> keys_;
};

}  // namespace truco

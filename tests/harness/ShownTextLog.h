#pragma once
// The texts the screens showed during a harness's life, as the game wrote
// them, appended at its end to one file per test process under
// $TRUCO_TEST_TMP/shown-texts (nothing is written outside a CTest run).
// The translation check reads them all: every text any screen test showed
// is a text the player meets, and with its box and look it can be measured
// in every language.

#include <set>
#include <string>
#include <vector>

namespace truco {

// One text as shown: what was written, where, and how it is laid out.
struct ShownText {
  std::string text;
  std::string path;
  int fontSize = 0, minFontSize = 0;
  bool bold = false, wrap = false, bestFit = false;
  int width = 0, height = 0;  // of its box, in canvas units
  auto operator<=>(const ShownText&) const = default;
};

class ShownTextLog {
 public:
  // Notes the texts on show now (those drawn translated that hold a letter;
  // names of partners and of the player are left out when saved).
  void Look();
  void Save();

  static std::string Directory();
  // Every text saved by any process.
  static std::set<ShownText> ReadAll();

 private:
  std::set<ShownText> texts_;
  long frame_ = 0;
};

}  // namespace truco

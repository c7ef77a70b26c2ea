#pragma once
// The texts the screens showed during a harness's life, as the game wrote
// them, appended at its end to one file per test process under
// $TRUCO_TEST_TMP/shown-texts (nothing is written outside a CTest run).
// The translation check reads them all: every text any screen test showed
// is a text the player meets.

#include <set>
#include <string>
#include <vector>

namespace truco {

class ShownTextLog {
 public:
  // Notes the texts on show now (those drawn translated that hold a letter;
  // names of partners and of the player are left out when saved).
  void Look();
  void Save();

  static std::string Directory();
  // Every text saved by any process, one per entry ("\n" inside a text restored).
  static std::set<std::string> ReadAll();

 private:
  std::set<std::string> texts_;
  long frame_ = 0;
};

}  // namespace truco

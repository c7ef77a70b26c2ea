#include "apps/truco-sim/SimRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace truco {
namespace {

// The recorded replays: for a fixed table of settings and seeds (and a few
// forced deals), a digest of the whole --events text, which the pure state
// and the controller's path must both give. Any change in what a match does
// shows up here. To record again after an intended change, run
// this test with TRUCO_RECORD_SIM_DIGESTS=1 and say in the commit why.
struct Row {
  int players = 1, variant = 1, bestOf = 1, matches = 1;
  std::uint64_t seed = 1;
  std::string deal;  // "-" for none
  std::string digest;
};

std::string FixturePath() {
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/apps/sim-digests.txt";
}

std::string Fnv1a(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

std::vector<Row> ReadRows(std::string& header) {
  std::ifstream in(FixturePath());
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      header += line + "\n";
      continue;
    }
    std::istringstream fields(line);
    Row r;
    fields >> r.players >> r.variant >> r.bestOf >> r.seed >> r.matches >> r.deal >> r.digest;
    rows.push_back(r);
  }
  return rows;
}

std::string RowEvents(const Row& r, bool engine) {
  SimOptions o;
  o.engine = engine;
  o.players = r.players;
  o.variant = r.variant;
  o.bestOf = r.bestOf;
  o.seed = r.seed;
  o.matches = r.matches;
  o.events = true;
  std::string error;
  if (r.deal != "-") {
    EXPECT_TRUE(SimRunner::ParseDeals(r.deal, o.deals, error)) << error;
  }
  EXPECT_EQ(SimRunner::Validate(o), "");
  std::string all;
  for (const MatchOutcome& out : SimRunner::RunAll(o)) {
    EXPECT_EQ(out.counts.errors, 0);
    all += out.events;
  }
  return all;
}

TEST(SimDigests, EveryRecordedRunReplaysExactly) {
  std::string header;
  std::vector<Row> rows = ReadRows(header);
  ASSERT_FALSE(rows.empty()) << "no rows in " << FixturePath();
  const bool record = std::getenv("TRUCO_RECORD_SIM_DIGESTS") != nullptr;
  for (Row& r : rows) {
    const std::string digest = Fnv1a(RowEvents(r, false));
    if (record) {
      r.digest = digest;
      continue;
    }
    for (bool engine : {false, true})
      EXPECT_EQ(engine ? Fnv1a(RowEvents(r, true)) : digest, r.digest)
          << (engine ? "engine" : "state") << " players=" << r.players << " variant=" << r.variant
          << " best-of=" << r.bestOf << " seed=" << r.seed << " deal=" << r.deal;
  }
  if (record) {
    std::ofstream out(FixturePath());
    out << header;
    for (const Row& r : rows)
      out << r.players << " " << r.variant << " " << r.bestOf << " " << r.seed << " " << r.matches << " " << r.deal
          << " " << r.digest << "\n";
  }
}

}  // namespace
}  // namespace truco

/*
 * Checks that a match can be rebuilt from its event lines. The simulator plays matches and records
 * their lines, then SimReplay plays those again from the same settings but without the seed. One
 * test compares the retold lines with the recorded ones; the other damages a good record in
 * several ways and expects each to be refused.
 */
#include "apps/truco-sim/SimReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/truco-sim/SimRunner.h"

namespace truco {
namespace {

MatchConfig ConfigOf(const SimOptions& o) {
  MatchConfig c;
  c.modalidade = o.variant;
  c.qntPlayers = o.players;
  c.melhorDe = o.bestOf;
  return c;
}

// Events are forced on in a copy, since their text is the record to replay; the result holds one
// string per match.
std::vector<std::string> MatchEvents(const SimOptions& options) {
  SimOptions o = options;
  o.events = true;
  std::vector<std::string> out;
  for (const MatchOutcome& m : SimRunner::RunAll(o)) out.push_back(m.events);
  return out;
}

// Every match of every variant, table size and best-of is played again from
// its lines alone and tells the same lines.
TEST(SimReplay, EveryMatchReplaysFromItsLinesAlone) {
  for (int players : {1, 2, 3})
    for (int variant : {1, 2, 3})
      for (int bestOf : {1, 3, 5}) {
        SimOptions o;
        o.matches = 2;
        o.players = players;
        o.variant = variant;
        o.bestOf = bestOf;
        // Gives each combination a seed of its own: 2 players, variant 3 and best of 5 make 735.
        o.seed = 500 + players * 100 + variant * 10 + bestOf;
        SCOPED_TRACE(::testing::Message() << "players=" << players << " variant=" << variant << " best-of=" << bestOf);
        for (const std::string& lines : MatchEvents(o)) {
          const ReplayResult r = SimReplay::Run(ConfigOf(o), lines);
          EXPECT_TRUE(r.ok()) << r.error;
          EXPECT_EQ(r.events, lines);
        }
      }
}

// A record changed anywhere (a card, a trick's winner, a deal, a missing or
// an extra line) no longer replays, and the error says where.
TEST(SimReplay, ChangedRecordsAreCaught) {
  SimOptions o;
  o.players = 2;
  o.bestOf = 1;
  o.seed = 9;
  const std::string lines = MatchEvents(o)[0];
  // The untouched record has to pass first, or the refusals below would prove nothing about the
  // changes.
  ASSERT_TRUE(SimReplay::Run(ConfigOf(o), lines).ok());
  // Changes the first occurrence only. A text that is not found fails the test and leaves the
  // lines as they were, because replace at npos would throw.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = lines;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  const size_t firstPlay = lines.find("play hand=1 trick=1");
  const std::string card = lines.substr(lines.find("card=", firstPlay), lines.find(" covered", firstPlay) -
                                                                            lines.find("card=", firstPlay));
  const std::string other = card == "card=TRES-PAUS" ? "card=DOIS-PAUS" : "card=TRES-PAUS";
  // Searching back from size - 2 skips the newline that ends the text, so the cut starts right
  // after the previous one and keeps the whole last line.
  const std::string lastLine = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
  // The replacements mostly insert: "team=9" turns team 1 into 91, and "order=1," adds an entry in
  // front of the order.
  const std::string cases[] = {
      replaced(card, other),
      replaced("trick hand=1 trick=1 team=", "trick hand=1 trick=1 team=9"),
      replaced("order=", "order=1,"),
      lines.substr(0, lines.size() - lastLine.size()),
      lines + "draw seat=2 kind=bot value=5 match=1\n",
      replaced(" match=1\n", " match=2\n"),
  };
  for (const std::string& changed : cases) {
    const ReplayResult r = SimReplay::Run(ConfigOf(o), changed);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("line"), std::string::npos) << r.error;
  }
  EXPECT_FALSE(SimReplay::Run(ConfigOf(o), "").ok());
}

}  // namespace
}  // namespace truco

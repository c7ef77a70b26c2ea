/*
 * Plays whole matches between several OnlineTable clients joined by a simulated Room, and checks
 * that they reach the same state and digest whatever happens to the connections. Play advances the
 * room's clock and runs a callback in which a test waits for a position, then cuts, silences,
 * starts or rejoins a client. Clients are numbered from 0 and seats from 1: client i sits at
 * humans[i], and seats not listed belong to bots. Agreement alone proves little, so the tests also
 * require a finished match, bot turns or an exact count of divergences.
 */
#include "game/online/OnlineTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "game/online/OnlineKeys.h"
#include "tests/game/online/TableRoom.h"

namespace truco {
namespace {

using testing::Room;

MatchConfig Config(int variant, int perTeam, int bestOf = 1) {
  MatchConfig c;
  c.modalidade = variant;
  c.qntPlayers = perTeam;
  c.melhorDe = bestOf;
  return c;
}

TEST(OnlineTableTest, EveryClientPlaysTheSameMatchInEveryVariantAndTableSize) {
  struct Table {
    int perTeam;
    std::vector<int> humans;
  };
  // The third and fifth tables mix people and bots: {2, {1, 2}} leaves seats 3 and 4 to bots, {3,
  // {1, 4}} leaves four of six seats.
  const Table tables[] = {{1, {1, 2}}, {2, {1, 2, 3, 4}}, {2, {1, 2}}, {3, {1, 2, 3, 4, 5, 6}}, {3, {1, 4}}};
  for (int variant = 1; variant <= 3; ++variant)
    for (const Table& t : tables) {
      Room room(Config(variant, t.perTeam), t.humans, 11 + variant);
      ASSERT_TRUE(room.Play()) << "variant " << variant << " seats " << t.perTeam * 2 << ": "
                               << room.table(0).error();
      for (size_t i = 0; i < room.size(); ++i) {
        EXPECT_EQ(room.table(i).divergences(), 0) << "client " << i;
        EXPECT_EQ(room.table(i).MatchDigestHex(), room.table(0).MatchDigestHex()) << "client " << i;
        EXPECT_TRUE(room.table(i).state() == room.table(0).state()) << "client " << i;
      }
      // Guards against a hollow pass: tables that had all stopped before the end could agree as
      // well.
      EXPECT_GT(room.table(0).state().matchWinner, 0);
    }
}

TEST(OnlineTableTest, ASeatWhoseOwnerDoesNotActIsPlayedByItsOwnClockAndTheOthersWaitForIt) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  room.table(1).holdLocal = true;  // the person at seat 2 never decides
  ASSERT_TRUE(room.Play()) << room.table(0).error();
  EXPECT_GT(room.table(1).timeouts(), 0);
  EXPECT_EQ(room.table(0).timeouts(), 0) << "only the seat's owner acts for it";
  EXPECT_EQ(room.table(0).MatchDigestHex(), room.table(1).MatchDigestHex());
  EXPECT_EQ(room.table(0).divergences() + room.table(1).divergences(), 0);
}

TEST(OnlineTableTest, ACommandThatCannotBeAppliedIsRefusedAndCountedWhileTheMatchGoesOn) {
  Room room(Config(PAULISTA_LIMPO, 1), {1, 2});
  // Before anything: a card id no hand has, a shared value from a non-master,
  // a command for the receiver's own seat.
  room.Inject(0, 2, {online::kRpcPlayCard, {std::int32_t(7)}}, false);
  // Inject takes the receiving client first, then the sending seat: here client 1 gets a value
  // from seat 2, which is not the master.
  room.Inject(1, 2, {online::kRpcAssignBotTrucoRandom, {std::int32_t(5)}}, false);
  room.Inject(0, 1, {online::kRpcTruco, {}}, false);
  room.Deliver();
  // Only two of the three are counted by now. The card from seat 2 waits in client 0's queue until
  // that seat has to act, so table 0 goes from 1 to 2 during Play.
  EXPECT_EQ(room.table(1).divergences(), 1);
  EXPECT_EQ(room.table(0).divergences(), 1) << "the call for its own seat";
  ASSERT_TRUE(room.Play()) << room.table(0).error();
  EXPECT_EQ(room.table(0).divergences(), 2) << "the unknown card, once its turn came";
  EXPECT_FALSE(room.client(0).notices.empty()) << "a divergence is shown, not only logged";
  EXPECT_EQ(room.table(0).MatchDigestHex(), room.table(1).MatchDigestHex());
}

TEST(OnlineTableTest, AForgedDigestIsNoticed) {
  Room room(Config(MINEIRO, 1), {1, 2});
  // Only client 1 gets this digest for hand 1, and it gets it before playing the hand. The count
  // must end at exactly 1, with the match still played to its end.
  room.Inject(1, 1, {online::kRpcHandDigest, {std::int32_t(1), std::string("00000000deadbeef")}}, false);
  room.Deliver();
  ASSERT_TRUE(room.Play());
  EXPECT_EQ(room.table(1).divergences(), 1);
}

TEST(OnlineTableTest, AQuickMessageShowsOnEveryClientAndAFloodIsIgnored) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  room.table(0).Tick(1);
  room.table(1).Tick(1);
  EXPECT_TRUE(room.table(0).SendChat(2));
  EXPECT_FALSE(room.table(0).SendChat(3)) << "the sender's button waits 10 s";
  // A client that skips the wait: the receivers still show one per 10 s.
  for (int i = 0; i < 5; ++i) room.Inject(1, 1, {online::kRpcChatInline, {std::int32_t(i)}}, false);
  room.Inject(1, 1, {online::kRpcChatInline, {std::string("free text")}}, false);
  room.Deliver();
  EXPECT_EQ(room.table(0).Balloon(1), "Truco na cara!") << "the sender sees its own, once, from the room";
  EXPECT_EQ(room.table(1).Balloon(1), "Truco na cara!");
  EXPECT_EQ(room.table(1).chatsShown(), 1);
  // The five inline messages and the free text make 6; the one shown came from SendChat, which was
  // queued first.
  EXPECT_EQ(room.table(1).chatsIgnored(), 6);
  // Moves past both limits at once: the 4 s balloon is gone and the 10 s wait is over, so the next
  // message is shown again.
  room.table(1).Tick(11.5);
  EXPECT_EQ(room.table(1).Balloon(1), "") << "a balloon shows for 4 s";
  room.Inject(1, 1, {online::kRpcChatInline, {std::int32_t(6)}}, false);
  room.Deliver();
  EXPECT_EQ(room.table(1).Balloon(1), "Valeu!");
}

// The clients still at the table agree on everything and have seen the bot play.
void ExpectSameMatch(Room& room, const std::vector<size_t>& clients) {
  // The first listed client is the reference for the rest, so callers leave out a client that was
  // cut for good. Equal bot turns show that the bots' decisions were counted alike everywhere, not
  // just that the result matches.
  const OnlineTable& first = room.table(clients[0]);
  EXPECT_TRUE(first.finished());
  for (size_t i : clients) {
    EXPECT_EQ(room.table(i).divergences(), 0) << "client " << i;
    EXPECT_EQ(room.table(i).MatchDigestHex(), first.MatchDigestHex()) << "client " << i;
    EXPECT_TRUE(room.table(i).state() == first.state()) << "client " << i;
    EXPECT_EQ(room.table(i).botTurns(), first.botTurns()) << "client " << i;
  }
}

TEST(OnlineTableTest, ASeatWhosePersonIsCutIsPlayedByABotOnEveryClientWhateverItOwed) {
  // When the cut comes: a call the seat must answer, the special hand it must
  // decide, any moment of hand 2; cut seat 2 of a 2x2 table of four people.
  struct Case {
    const char* what;
    std::function<bool(const TrucoState&)> when;
  } cases[] = {
      {"hand 2", [](const TrucoState& s) { return s.handNumber == 2; }},
      {"a truco question", [](const TrucoState& s) { return s.phase == TrucoPhase::TrucoAnswer && s.CurrentSeat() == 2; }},
      {"the special hand", [](const TrucoState& s) { return s.phase == TrucoPhase::SpecialHand && s.CurrentSeat() == 2; }},
      {"two cards on the table", [](const TrucoState& s) { return s.tableCount == 2 && s.CurrentSeat() == 2; }},
  };
  for (const Case& k : cases) {
    bool cut = false, sawIt = false;
    // Whether a position comes up depends on the deal, so seeds are tried until one match reaches
    // it. A match that ends without it is skipped, and the check after the loop fails if no seed
    // got there.
    for (std::uint64_t seed = 3; seed < 40 && !sawIt; ++seed) {
      Room room(Config(PAULISTA_SUJO, 2), {1, 2, 3, 4}, seed);
      cut = false;
      ASSERT_TRUE(room.Play(4 * 3600, [&] {
        // The position is read from client 1's own table, the one about to be cut, so the seat
        // really owes that decision there.
        if (!cut && k.when(room.table(1).state())) {
          room.Cut(1);
          cut = true;
        }
      })) << k.what << ": " << room.table(0).error();
      if (!cut) continue;
      sawIt = true;
      ExpectSameMatch(room, {0, 2, 3});
      // All four seats started with people, so a bot turn can only come from the seat that was
      // taken over.
      EXPECT_GT(room.table(0).botTurns(), 0) << k.what;
      EXPECT_TRUE(room.table(0).IsBot(2) && room.table(0).TakenOver(2)) << k.what;
    }
    EXPECT_TRUE(sawIt) << "no seed reached " << k.what;
  }
}

TEST(OnlineTableTest, WhenTheMasterIsCutTheNextOneCarriesOnItsStreamsAndBots) {
  // A table with bots (their calls come from the master) and one without.
  for (auto humans : {std::vector<int>{1, 2, 4}, std::vector<int>{1, 2, 3, 4}}) {
    Room room(Config(PAULISTA_LIMPO, 2, 3), humans, 5);
    bool cut = false;
    ASSERT_TRUE(room.Play(4 * 3600, [&] {
      const TrucoState& s = room.table(0).state();
      if (!cut && s.handNumber == 2 && s.tableCount == 1) {
        room.Cut(0);
        cut = true;
      }
    })) << room.table(1).error();
    ASSERT_TRUE(cut);
    // This is a client index, not a seat: client 1, at seat 2, follows client 0.
    EXPECT_EQ(room.master(), 1);
    ExpectSameMatch(room, {1, 2});
    EXPECT_TRUE(room.table(1).TakenOver(1));
  }
  // The master goes right after it dealt: its ordering reached the others,
  // unplayed; the new master deals that one, not one of its own.
  bool seen = false;
  for (std::uint64_t seed = 1; seed < 40 && !seen; ++seed) {
    Room room(Config(PAULISTA_SUJO, 2), {1, 2, 4}, seed);
    bool cut = false;
    // This callback receives a client index and can see the tables at different hands. The cut
    // needs table 0 to be in hand 3 while table 1 is still in hand 2.
    ASSERT_TRUE(room.Play(4 * 3600, {}, [&](size_t i) {
      if (!cut && i == 0 && room.table(0).state().handNumber == 3 && room.table(1).state().handNumber == 2) {
        room.Cut(0);
        cut = true;
      }
    })) << room.table(1).error();
    if (!cut) continue;
    seen = true;
    ExpectSameMatch(room, {1, 2});
    EXPECT_TRUE(room.table(1).TakenOver(1));
  }
  EXPECT_TRUE(seen) << "no seed left the others a hand behind";
}

TEST(OnlineTableTest, ATableThatStartsLateTakesALostSeatOverAtTheSameDecisionAsTheOthers) {
  // Client 3's stake is slow: its table starts while the others play, around
  // the moment a person is cut (the master, whose switch comes too, or not).
  struct Case {
    const char* what;
    size_t cut;
    double cutAt, startAt;
  } cases[] = {
      {"the master cut and switched before the start", 0, 3, 3.1},
      {"the master cut in the start's tick", 0, 3, 3},
      {"the master cut just after the start", 0, 3.1, 3},
      {"a person cut before the start", 1, 3, 3.1},
      {"the master cut long before the start", 0, 2, 12},
  };
  for (const Case& k : cases)
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      Room room(Config(PAULISTA_SUJO, 2), {1, 2, 3, 4}, seed);
      // Client 3 stays out until Start(3) while the other three play on.
      room.Late(3);
      bool cut = false, started = false;
      ASSERT_TRUE(room.Play(4 * 3600, [&] {
        // The 1e-9 absorbs rounding in the clock, so a time a hair under 3.1 still counts as 3.1.
        // The start is handled before the cut: when both are due at 3, client 3 starts first and
        // loses the master within the same callback.
        if (!started && room.now() >= k.startAt - 1e-9) {
          room.Start(3);
          started = true;
        }
        if (!cut && room.now() >= k.cutAt - 1e-9) {
          room.Cut(k.cut);
          cut = true;
        }
      })) << k.what << " seed " << seed << ": " << room.table(3).error();
      std::vector<size_t> left;
      for (size_t i = 0; i < room.size(); ++i)
        if (i != k.cut) left.push_back(i);
      ExpectSameMatch(room, left);
      // Client index plus one gives the seat only because the people here sit at 1, 2, 3, 4 in
      // order.
      const int seat = int(k.cut) + 1;
      EXPECT_TRUE(room.table(3).TakenOver(seat)) << k.what << " seed " << seed;
      // Together with the equal counts checked above, this shows that the late table went through
      // the same bot turns as those that were there from the start.
      EXPECT_GT(room.table(3).botTurns(), 0) << k.what << " seed " << seed;
    }
}

TEST(OnlineTableTest, APersonWhoComesBackGetsTheSeatAndTheWholeTableBackFromTheMaster) {
  // The returner at an odd and at an even seat, the master on either side.
  struct Case {
    int perTeam;
    std::vector<int> humans;  // the first is the master
    size_t returner;
  } cases[] = {{2, {2, 1, 3, 4}, 1}, {2, {1, 2, 3, 4}, 1}, {2, {1, 3}, 1}, {1, {2, 1}, 1}};
  for (const Case& k : cases) {
    Room room(Config(MINEIRO, k.perTeam), k.humans, 9);
    double cutAt = -1;
    bool back = false;
    ASSERT_TRUE(room.Play(4 * 3600, [&] {
      const TrucoState& s = room.table(0).state();
      // A negative cutAt means not cut yet. Once cut, the client stays away for 30 s of room time
      // so that a bot plays its seat before it returns.
      if (cutAt < 0 && s.handNumber == 2 && s.tableCount == 1) {
        room.Cut(k.returner);
        cutAt = room.now();
      } else if (cutAt >= 0 && !back && room.now() > cutAt + 30) {
        ASSERT_TRUE(room.Rejoin(k.returner));
        back = true;
      }
    })) << room.table(0).error();
    // An ASSERT inside the lambda leaves only the lambda, so this one stops the test. It also
    // catches a match that ended before the 30 s had passed.
    ASSERT_TRUE(back);
    std::vector<size_t> all;
    for (size_t i = 0; i < room.size(); ++i) all.push_back(i);
    ExpectSameMatch(room, all);
    // Read from the options because client order and seats differ here: with humans {2, 1, 3, 4},
    // client 1 sits at seat 1.
    const int seat = room.table(k.returner).options().mySeat;
    EXPECT_FALSE(room.table(0).IsBot(seat)) << "the seat is the person's again";
    // In the tables without bots these turns were played while the person was away, so the
    // returning client must have received their count along with the table.
    EXPECT_GT(room.table(k.returner).botTurns(), 0);
  }
}

TEST(OnlineTableTest, AClientThatHearsNothingFromTheMasterFor15SecondsGivesUp) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  double silentAt = -1;
  EXPECT_FALSE(room.Play(3600, [&] {
    // On this client's turn: the next decision's number never comes.
    const TrucoState& s = room.table(1).state();
    if (silentAt < 0 && s.handNumber == 2 && s.CurrentSeat() == 2) {
      // Silenced rather than cut: a cut would pass the master's role to the next client, and the
      // wait under test would not arise.
      room.Silence(0);
      silentAt = room.now();
    }
  }));
  ASSERT_GE(silentAt, 0);
  // rfind with position 0 matches only at the start of the text, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(room.table(1).error().rfind("out of step", 0), 0u) << room.table(1).error();
  // Accepts 9.5 to 20.5 s, well away from the 90 s stall it has to be told apart from.
  EXPECT_NEAR(room.now() - silentAt, 15, 5.5) << "the wait for the master is bounded by 15 s, not the 90 s stall";
  EXPECT_FALSE(room.client(1).notices.empty()) << "the player is told";

  // Before the first deal the master may still be starting its table: only the stall ends that wait.
  Room early(Config(PAULISTA_SUJO, 1), {1, 2});
  early.Silence(0);
  EXPECT_FALSE(early.Play(3600));
  EXPECT_EQ(early.table(1).error().rfind("the table stopped answering", 0), 0u) << early.table(1).error();
  EXPECT_NEAR(early.now(), 90, 1);
}

TEST(OnlineTableTest, TheSyncTextRoundTripsAndRefusesWhatIsNotATable) {
  Room room(Config(PAULISTA_SUJO, 1), {1, 2});
  // The result is ignored on purpose: the copy needs a table in the middle of a match, not a
  // finished one.
  room.Play(40);  // a while into the match
  const OnlineTable& master = room.table(0);
  // Client 1's options give the copy that client's seat, so the master's text is restored from
  // another player's side.
  OnlineTableOptions o = room.table(1).options();
  Room::Client sink;
  OnlineTable copy(o, sink);
  ASSERT_TRUE(copy.Restore(master.state().ToText(), 3, master.SyncText()));
  EXPECT_EQ(copy.SyncText(), master.SyncText());
  EXPECT_TRUE(copy.state() == master.state());
  // The answer is one room message of at most 16 KiB, the biggest table's too.
  Room six(Config(PAULISTA_SUJO, 3, 5), {1, 2, 3, 4, 5, 6});
  six.Play(900);
  // 14000 leaves 2384 of the 16384 bytes for whatever else the message carries.
  EXPECT_LT(six.table(0).state().ToText().size() + six.table(0).SyncText().size(), 14000u);
  // Covers an empty text, a right-looking header with a bad body, and a real text cut off after 40
  // characters. The last check turns it round, with a good sync text and a bad state, since either
  // half alone must cause a refusal.
  for (const std::string& bad : {std::string(), std::string("onlinetable/1 step x"), master.SyncText().substr(0, 40)})
    EXPECT_FALSE(copy.Restore(master.state().ToText(), 0, bad)) << bad;
  EXPECT_FALSE(copy.Restore("not a state", 0, master.SyncText()));
}

}  // namespace
}  // namespace truco

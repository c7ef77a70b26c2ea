// Who left a room's match for good, as the room service tells the game
// backend: on the manager's virtual clock, and through the bounded notifier.

#include <gtest/gtest.h>

#include <deque>

#include "platform/rooms/protocol/LeaveProof.h"
#include "platform/rooms/protocol/SeatProof.h"
#include "platform/rooms/server/LeaveNotifier.h"
#include "tests/platform/rooms/RoomHarness.h"

namespace rooms {
namespace {

using Leaves = std::vector<LeaveNotice>;

// A game table: the match id written by its master once the table is full.
RoomOptions Table(int returnTtlMs, bool guarded = true) {
  RoomOptions o;
  o.maxPlayers = 4;
  o.playerTtlMs = 5000;
  o.emptyRoomTtlMs = 2000;
  o.keepObjectsOfLeaver = true;
  o.returnTtlMs = returnTtlMs;
  if (guarded) o.masterKeys = {"GameStarted", "matchId"};
  return o;
}

void SetMatch(RoomHarness& h, std::uint64_t master, const std::string& match) {
  ClientMessage m;
  m.op = ClientOp::Props;
  m.properties = {{"matchId", Value(match)}, {"GameStarted", Value(true)}};
  h.Send(master, m);
}

TEST(LeaveNoticeTest, ALeaverOfAStartedMatchIsNamedOnceWhenItIsGoneForGood) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio"), d = h.Login("dora");
  h.Create(a, "mesa", Table(60000));
  for (auto s : {b, c, d}) h.Join(s, "mesa");
  h.Leave(d);  // before the match: nothing to forfeit
  EXPECT_EQ(h.manager.TakeLeaves(), Leaves{});
  SetMatch(h, a, "m1");

  // By request: at once.
  h.Leave(c);
  EXPECT_EQ(h.manager.TakeLeaves(), (Leaves{{"mesa", "m1", "caio"}}));
  // Cut and back within the return time: it never left.
  h.Cut(b);
  h.Advance(5000);
  h.Advance(30000);
  auto b2 = h.Login("bia");
  h.Join(b2, "mesa");
  h.Advance(60000);
  EXPECT_EQ(h.manager.TakeLeaves(), Leaves{});
  // Cut and not back: once its player time to live and return time are over.
  h.Cut(b2);
  h.Advance(5000);
  h.Advance(59000);
  EXPECT_EQ(h.manager.TakeLeaves(), Leaves{});
  h.Advance(1000);
  EXPECT_EQ(h.manager.TakeLeaves(), (Leaves{{"mesa", "m1", "bia"}}));
  h.Advance(60000);
  EXPECT_EQ(h.manager.TakeLeaves(), Leaves{});
}

TEST(LeaveNoticeTest, TheWaitIsCappedAndARoomThatClosesNamesEveryoneStillAway) {
  RoomLimits limits;
  limits.maxLeaveWaitMs = 20000;
  RoomHarness h(limits);
  auto a = h.Login("ana"), b = h.Login("bia");
  h.Create(a, "mesa", Table(5 * 60 * 1000));  // a creator's long return time does not hold the notice back
  h.Join(b, "mesa");
  SetMatch(h, a, "m7");
  h.Cut(b);
  h.Advance(5000);
  h.Advance(14000);
  EXPECT_EQ(h.manager.TakeLeaves(), Leaves{});
  h.Advance(1000);
  EXPECT_EQ(h.manager.TakeLeaves(), (Leaves{{"mesa", "m7", "bia"}}));

  // The last member gone: the room closes and nobody can come back to it.
  RoomHarness g;
  auto x = g.Login("xico"), y = g.Login("yara");
  g.Create(x, "outra", Table(60000));
  g.Join(y, "outra");
  SetMatch(g, x, "m2");
  g.Cut(x);
  g.Cut(y);
  g.Advance(5000);  // both removed, the room empty
  EXPECT_EQ(g.manager.TakeLeaves(), Leaves{});
  g.Advance(2000);  // its empty time to live over
  Leaves gone = g.manager.TakeLeaves();
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (Leaves{{"outra", "m2", "xico"}, {"outra", "m2", "yara"}}));
  EXPECT_EQ(g.manager.FindRoom("outra"), nullptr);
}

TEST(LeaveNoticeTest, OnlyAMatchIdTheMasterAloneWritesCounts) {
  struct Case {
    const char* what;
    bool guarded;
    Value match;
    bool named;
  };
  const std::vector<Case> cases{
      {"guarded text id", true, Value("m-1.a_2"), true},
      {"any member may write it", false, Value("m1"), false},
      {"not text", true, Value(7), false},
      {"not an id", true, Value("m1/../x"), false},
      {"empty", true, Value(""), false},
  };
  for (const Case& k : cases) {
    RoomHarness h;
    auto a = h.Login("ana"), b = h.Login("bia");
    h.Create(a, "mesa", Table(0, k.guarded));
    h.Join(b, "mesa");
    ClientMessage m;
    m.op = ClientOp::Props;
    m.properties = {{"matchId", k.match}};
    h.Send(a, m);
    h.Leave(b);
    EXPECT_EQ(h.manager.TakeLeaves().size(), k.named ? 1u : 0u) << k.what;
  }
}

TEST(LeaveNoticeTest, TheNotifierRetriesWithALimitQueuesBoundedAndOnceEach) {
  std::deque<LeaveDelivery> answers;
  Leaves sent;
  LeaveNotifierOptions options;
  options.maxQueued = 2;
  options.maxAttempts = 3;
  options.retryMs = 100;
  LeaveNotifier notifier(
      [&](const LeaveNotice& n) {
        sent.push_back(n);
        LeaveDelivery a = answers.empty() ? LeaveDelivery::Done : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
      },
      options);
  const LeaveNotice ana{"mesa", "m1", "ana"}, bia{"mesa", "m1", "bia"}, caio{"mesa", "m1", "caio"};
  EXPECT_TRUE(notifier.Push(ana, 0));
  EXPECT_TRUE(notifier.Push(ana, 0));  // already waiting: once
  EXPECT_TRUE(notifier.Push(bia, 0));
  EXPECT_FALSE(notifier.Push(caio, 0));  // full
  EXPECT_EQ(notifier.Stats().dropped, 1u);

  // ana: the backend is away twice, then takes it; bia: refused, not retried.
  answers = {LeaveDelivery::Retry, LeaveDelivery::Refused, LeaveDelivery::Retry, LeaveDelivery::Done};
  EXPECT_EQ(notifier.RunDue(0), 2u);
  EXPECT_EQ(notifier.RunDue(99), 0u);
  EXPECT_EQ(notifier.RunDue(100), 1u);  // the first pause
  EXPECT_EQ(notifier.RunDue(299), 0u);  // doubled
  EXPECT_EQ(notifier.RunDue(300), 1u);
  EXPECT_EQ(sent, (Leaves{ana, bia, ana, ana}));
  LeaveNotifierStats s = notifier.Stats();
  EXPECT_EQ(s.delivered, 1u);
  EXPECT_EQ(s.refused, 1u);
  EXPECT_EQ(s.retried, 2u);
  EXPECT_EQ(s.queued, 0u);

  // A backend that never answers: given up after the attempts.
  answers = {LeaveDelivery::Retry, LeaveDelivery::Retry, LeaveDelivery::Retry, LeaveDelivery::Retry};
  sent.clear();
  notifier.Push(caio, 1000);
  for (std::int64_t t = 1000; t < 10000; t += 50) notifier.RunDue(t);
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_EQ(notifier.Stats().failed, 1u);
  EXPECT_EQ(notifier.Stats().queued, 0u);
}

TEST(LeaveNoticeTest, ANoticeHoldsOnlyWithItsOwnKeyAndBeforeItExpires) {
  const LeaveClaim claim{"mesa", "m1", "ana", 2000};
  const std::string notice = LeaveProof::Issue(claim, "s3cret");
  ASSERT_TRUE(LeaveProof::Check(notice, "s3cret", 1999));
  EXPECT_EQ(LeaveProof::Check(notice, "s3cret", 1999)->player, "ana");
  EXPECT_FALSE(LeaveProof::Check(notice, "s3cret", 2000));
  EXPECT_FALSE(LeaveProof::Check(notice, "other", 1999));
  EXPECT_FALSE(LeaveProof::Check(notice, "", 1999));
  // A seat proof or a room ticket signed with the same secret is not a notice.
  EXPECT_FALSE(LeaveProof::Check(SeatProof::Issue({"mesa", "ana", 4, 2000}, "s3cret"), "s3cret", 1999));
  EXPECT_FALSE(LeaveProof::Check(TestTicket("ana", "s3cret", 2000), "s3cret", 1999));
}

}  // namespace
}  // namespace rooms

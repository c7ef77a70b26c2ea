#include "game/screens/match/online/OnlineMatchDriver.h"

#include <gtest/gtest.h>

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/online/MatchDigest.h"
#include "game/screens/match/AutoPlayer.h"
#include "game/screens/match/MatchScene.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/SeatView.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "tests/game/online/TableRoom.h"

namespace truco {
namespace {

using testing::Room;

MatchConfig Config(int variant, int perTeam, int bestOf) {
  MatchConfig c;
  c.modalidade = variant;
  c.qntPlayers = perTeam;
  c.melhorDe = bestOf;
  return c;
}

// One client of the room plays on a headless match screen (its local seat
// pressed by the automatic player through the controls); the others play
// the bare table.
struct ScreenTable {
  engine::Engine engine;
  Room room;
  size_t onScreen;
  MatchScene scene;
  OnlineMatchDriver* driver = nullptr;

  ScreenTable(MatchConfig config, std::vector<int> humans, size_t screenClient)
      : engine(engine::EngineOptions{.seed = 5}), room(config, humans), onScreen(screenClient) {
    room.table(onScreen).SetAutoplay(false);
    MatchSceneOptions o;
    o.settings = MatchSettings{.qntPlayers = config.qntPlayers, .melhorDe = config.melhorDe,
                               .modalidade = config.modalidade};
    o.fastMode = true;
    o.autoPlayer = true;
    scene = MatchScene::Build(o);
    driver = engine::Object::Create("OnlineMatch")->AddComponent<OnlineMatchDriver>();
    driver->Wire(room.table(onScreen), scene, 99, &room.client(onScreen).notices);
  }
  TrucoController& tc() { return *scene.trucoController; }

  // Every table to its end and the screen caught up with its own.
  bool Play(double limit = 4 * 3600) {
    for (double now = 0; now < limit; now += 0.05) {
      engine.Step(0.05);
      bool done = true;
      for (size_t i = 0; i < room.size(); ++i) {
        room.table(i).Tick(engine.time().time);
        room.Deliver();
        if (!room.table(i).error().empty()) return false;
        done = done && room.table(i).finished();
      }
      if (driver->broken()) return false;
      if (done && driver->CaughtUp() && tc().matchOver()) return true;
    }
    return false;
  }
};

// The screen's match is the table's action for action, its seat decided by
// the controls (no clock ran out), whatever the seat and the table's size.
TEST(OnlineMatchDriverTest, TheScreenPlaysTheTableFromItsOwnSeat) {
  struct Case {
    int variant, perTeam;
    std::vector<int> humans;
    size_t screenClient;
  };
  const Case cases[] = {
      {1, 1, {1, 2}, 0}, {3, 1, {1, 2}, 1}, {2, 2, {1, 2}, 1}, {1, 3, {4, 1}, 0}, {1, 3, {1, 2, 3, 4, 5, 6}, 4},
  };
  for (const Case& c : cases) {
    const int mySeat = c.humans[c.screenClient];
    SCOPED_TRACE("variant " + std::to_string(c.variant) + " per team " + std::to_string(c.perTeam) + " seat " +
                 std::to_string(mySeat));
    ScreenTable t(Config(c.variant, c.perTeam, 3), c.humans, c.screenClient);
    ASSERT_TRUE(t.Play()) << t.driver->Mismatch();
    EXPECT_EQ(t.driver->Mismatch(), "");
    EXPECT_EQ(MatchDigest::OfState(t.tc().state()), MatchDigest::OfState(t.room.table(0).state()));
    OnlineTable& mine = t.room.table(t.onScreen);
    EXPECT_EQ(mine.timeouts(), 0);
    for (size_t i = 0; i < t.room.size(); ++i) {
      EXPECT_EQ(t.room.table(i).divergences(), 0);
      EXPECT_EQ(t.room.table(i).MatchDigestHex(), mine.MatchDigestHex());
    }
    // Turned: this seat at the bottom, the next one round the table after it.
    EXPECT_EQ(t.tc().LocalSeat(), mySeat);
    const int n = 2 * c.perTeam;
    EXPECT_EQ(t.scene.view->ShownNumber(mySeat), 1);
    EXPECT_EQ(t.scene.view->ShownNumber(mySeat % n + 1), 2);
    EXPECT_TRUE(t.tc().Seat(mySeat)->IsLocal());
  }
}

// A tap on the screen goes to the table, not straight into the match: the
// controller applies it only when the table hands it back, and a second
// tap meanwhile is refused.
TEST(OnlineMatchDriverTest, TheLocalSeatsTapWaitsForTheTable) {
  ScreenTable t(Config(1, 1, 1), {1, 2}, 1);
  t.scene.autoPlayer->SetEnabled(false);
  // Until the screen waits for seat 2's card.
  for (int frame = 0; frame < 20000 && !(t.tc().Awaits(2) && t.tc().state().phase == TrucoPhase::Play); ++frame) {
    t.engine.Step(0.05);
    for (size_t i = 0; i < t.room.size(); ++i) {
      t.room.table(i).Tick(t.engine.time().time);
      t.room.Deliver();
    }
  }
  ASSERT_TRUE(t.tc().Awaits(2));
  const TrucoSeat& hand = t.tc().state().seats[1];
  const TrucoAction first = TrucoAction::Make(TrucoAction::PlayCard, 2, hand.pCards[0].idCard);
  const TrucoAction second = TrucoAction::Make(TrucoAction::PlayCard, 2, hand.pCards[1].idCard);
  const int cardsBefore = hand.cardCount;
  EXPECT_TRUE(t.tc().Submit(first));
  EXPECT_EQ(t.tc().state().seats[1].cardCount, cardsBefore);  // not applied yet
  EXPECT_FALSE(t.tc().Awaits(2));
  EXPECT_FALSE(t.tc().Submit(second));
  t.room.table(1).Tick(t.engine.time().time);
  t.room.Deliver();
  t.engine.Step(0.05);
  EXPECT_EQ(t.tc().state().seats[1].cardCount, cardsBefore - 1);
  ASSERT_FALSE(t.room.table(1).applied().empty());
  EXPECT_EQ(t.room.table(1).applied().back().action.card, first.card);
  EXPECT_EQ(t.driver->Mismatch(), "");
}

// A screen opened on a table restored mid-hand (a person back at the table)
// deals each seat the cards it still holds, not a fresh hand's three.
TEST(OnlineMatchDriverTest, AScreenOnATableRestoredMidHandShowsTheCardsEachSeatHolds) {
  Room room(Config(1, 2, 1), {1, 2, 3, 4});
  ASSERT_FALSE(room.Play(4 * 3600, {}, [&](size_t) {
    const TrucoState& s = room.table(0).state();
    if (s.handNumber == 2 && s.tableCount == 2) room.Silence(0);  // stop every table here
  }));
  const OnlineTable& master = room.table(0);
  ASSERT_EQ(master.state().tableCount, 2);
  engine::Engine engine(engine::EngineOptions{.seed = 5});
  Room::Client sink;
  OnlineTableOptions o = room.table(1).options();
  OnlineTable back(o, sink);
  ASSERT_TRUE(back.Restore(master.state().ToText(), 0, master.SyncText()));
  back.SetAutoplay(false);
  MatchSceneOptions mo;
  mo.settings = MatchSettings{.qntPlayers = 2, .melhorDe = 1, .modalidade = 1};
  mo.fastMode = true;
  MatchScene scene = MatchScene::Build(mo);
  auto* driver = engine::Object::Create("OnlineMatch")->AddComponent<OnlineMatchDriver>();
  driver->Wire(back, scene, 99, nullptr);
  for (int frame = 0; frame < 200; ++frame) engine.Step(0.05);
  ASSERT_EQ(driver->Mismatch(), "");
  const TrucoState& s = back.state();
  for (int seat = 1; seat <= 4; ++seat) {
    if (seat == o.mySeat) continue;
    const SeatView* look = SeatView::Of(scene.trucoController->Seat(seat));
    ASSERT_NE(look, nullptr);
    const SeatView::DealtCards dealt = look->CountDealt();
    EXPECT_EQ(dealt.landed + dealt.flying, s.seats[size_t(seat - 1)].cardCount) << "seat " << seat;
  }
}

}  // namespace
}  // namespace truco

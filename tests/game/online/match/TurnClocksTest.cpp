/*
 * Checks the clocks an online match screen draws from its table's running step: the pill and ring
 * beside the seat whose turn it is, and the timer on the panel that answers a truco call. A
 * fixture joins an in-memory room to one real screen and moves both on the engine's virtual time,
 * so minutes of play need no waiting. The tests run frames until the screen reaches a moment,
 * compare what it shows with the table's elapsed time, then let the time run out and see the clock
 * go.
 */
#include "game/screens/match/online/TurnClocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/AutoPlayer.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchScene.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/SeatView.h"
#include "game/screens/match/online/OnlineMatchDriver.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/game/online/TableRoom.h"

namespace truco {
namespace {

using engine::Object;
using testing::Room;

constexpr double kFrame = 0.05;

// One client of the room on the dressed match screen, nobody pressing its
// controls, so only the table's clock decides its seat; the others play
// the bare table. Tables tick on the engine's virtual clock.
struct ClockTable {
  // Members are built in this order and destroyed in reverse, so the engine is there before the
  // scene is built and outlives it.
  engine::Engine engine{engine::EngineOptions{.seed = 3}};
  Room room;
  size_t onScreen;
  MatchScene scene;
  OnlineMatchDriver* driver = nullptr;

  ClockTable(std::vector<int> humans, size_t screenClient, int perTeam = 1)
      : room(Config(perTeam), humans), onScreen(screenClient) {
    // Without this the table would decide for the seat by itself and its clock would not get to
    // run out.
    room.table(onScreen).SetAutoplay(false);
    MatchSceneOptions o;
    o.settings = MatchSettings{.qntPlayers = perTeam, .melhorDe = 3, .modalidade = 1};
    o.fastMode = true;
    scene = MatchScene::Build(o);
    MatchView::Dress(scene);
    driver = Object::Create("OnlineMatch")->AddComponent<OnlineMatchDriver>();
    driver->Wire(room.table(onScreen), scene, 99, nullptr);
  }
  static MatchConfig Config(int perTeam) {
    MatchConfig c;
    c.modalidade = 1;
    c.qntPlayers = perTeam;
    c.melhorDe = 3;
    return c;
  }
  OnlineTable& mine() { return room.table(onScreen); }
  int mySeat() { return mine().options().mySeat; }
  TrucoController& tc() { return *scene.trucoController; }
  InterfaceController& ui() { return *scene.interfaceController; }
  const TurnClocks& clocks() { return *driver->clocks(); }

  // The tables tick, then the screen draws a frame from them.
  void Frame() {
    for (size_t i = 0; i < room.size(); ++i) {
      // Ticks at the time the engine is about to reach, so that after Step the drawn clocks and
      // StepElapsed speak of the same instant. Ticking at the current time would leave them one
      // frame, 0.05 s, apart.
      room.table(i).Tick(engine.time().time + kFrame);
      room.Deliver();
    }
    engine.Step(kFrame);
  }
  // Runs frames until the condition holds; the limit is in virtual seconds, so 600 is about 12000
  // frames. The condition is tested before each frame, so one that already holds costs no time,
  // and once more after the last. A broken driver ends the wait at once with false.
  bool Until(const std::function<bool()>& done, double seconds = 600) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      Frame();
      if (driver->broken()) return false;
    }
    return done();
  }

  // Null when the seat has no look, no ring or no pill yet, which TurnPillShown reads as hidden
  // and TextIn as an empty text.
  Object* TurnPill(int seat) {
    SeatView* look = SeatView::Of(tc().Seat(seat));
    return look && look->playerTurn ? look->playerTurn->Find(TurnClocks::kTurnPill) : nullptr;
  }
  bool TurnPillShown(int seat) {
    Object* p = TurnPill(seat);
    return p && p->activeInHierarchy();
  }
  static std::string TextIn(Object* o) {
    Object* t = o ? o->Find(TurnClocks::kText) : nullptr;
    return t ? t->GetComponent<engine::Text>()->text : "";
  }
  // Unlike the pill lookup this checks nothing for null: the seat must have its look and its ring.
  float RingFill(int seat) { return SeatView::Of(tc().Seat(seat))->playerTurn->GetComponent<engine::Image>()->fillAmount; }
  Object* OnzeTimer() { return ui().panelOnze->Find("Timer"); }
  Object* TrucoTimer() { return ui().panelTrucar->Find("Panel")->Find("Timer"); }

  void Screenshot(const std::string& name) {
    auto device = engine::SdlRenderDevice::CreateOffscreen(1920, 1080);
    engine::UiRenderer renderer(*device);
    renderer.Render();
    engine::PixelImage image;
    // A failed ASSERT returns from this helper only; the calling test is marked failed but goes
    // on.
    ASSERT_TRUE(device->ReadPixels(image));
    std::filesystem::create_directories(TRUCO_MATCH_SCREENSHOT_DIR);
    std::string error;
    EXPECT_TRUE(engine::Screenshot::SavePng(image, std::string(TRUCO_MATCH_SCREENSHOT_DIR) + "/" + name, &error))
        << error;
  }
};

TEST(TurnClocksTest, TextsOfTheClocks) {
  struct Case {
    double left;
    const char* turn;
    const char* panel;
  };
  // The two texts round differently: the turn text drops the fraction, so 19.95 gives 00:19 and
  // 9.6 gives 00:09, while the panel text takes the nearest second, 20 and 10. Below zero both
  // stay at zero, and only the turn text splits off minutes, 75 being 01:15 against 75.
  const Case cases[] = {{20, "00:20", "20"}, {19.95, "00:19", "20"}, {10.4, "00:10", "10"}, {9.6, "00:09", "10"},
                        {0.3, "00:00", "00"}, {-1, "00:00", "00"},   {75, "01:15", "75"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TurnClocks::TurnText(c.left), c.turn) << c.left;
    EXPECT_EQ(TurnClocks::PanelText(c.left), c.panel) << c.left;
  }
}

// The local seat's turn: its clock counts the table's time down, beside its
// ring, which empties with it; the clock running out plays for the seat
// (on the table) and the clock leaves the seat.
TEST(TurnClocksTest, TheLocalTurnClockCountsTheTablesTimeAndHidesWhenTheTurnMoves) {
  ClockTable t({1, 2}, 1);
  const int me = t.mySeat();
  // Waits on the screen's clock and not on the table's state, since the screen may reach the turn
  // later than the table does.
  ASSERT_TRUE(t.Until([&] { return t.clocks().turnSeat() == me; }));
  ASSERT_TRUE(t.TurnPillShown(me));
  const double turn = t.mine().options().turnSeconds;
  auto shownAsTable = [&] {
    const double left = turn - t.mine().StepElapsed();
    EXPECT_EQ(ClockTable::TextIn(t.TurnPill(me)), TurnClocks::TurnText(left));
    EXPECT_NEAR(t.RingFill(me), left / turn, 1e-4);
    return left;
  };
  const double first = shownAsTable();
  // The table's time may already be running when the screen shows the turn; up to 3 s of that lag
  // is accepted.
  EXPECT_GT(first, turn - 3);
  for (int i = 0; i < 100; ++i) t.Frame();  // 5 s
  ASSERT_EQ(t.clocks().turnSeat(), me);
  const double later = shownAsTable();
  // 100 frames of 0.05 s make 5 s; the tolerance leaves room for about two frames.
  EXPECT_NEAR(first - later, 5, 0.11);
  t.Screenshot("online-turn-clock.png");

  const int timeouts = t.mine().timeouts();
  ASSERT_TRUE(t.Until([&] { return t.mine().timeouts() > timeouts; }, turn));
  // The timeout is counted while the tables tick; one more frame lets the screen act on it.
  t.Frame();
  EXPECT_FALSE(t.TurnPillShown(me));
  // Not compared with 0, because another seat may already have the turn.
  EXPECT_NE(t.clocks().turnSeat(), me);
  EXPECT_FLOAT_EQ(t.RingFill(me), 1);
  EXPECT_EQ(t.driver->Mismatch(), "");
}

// A bot's turn counts down at the bot's seat until its shared delay is up;
// no panel clock shows meanwhile.
TEST(TurnClocksTest, ABotsTurnShowsItsClockUntilItPlays) {
  ClockTable t({1}, 0);
  ASSERT_TRUE(t.Until([&] { return t.clocks().turnSeat() == 2; }));
  EXPECT_TRUE(t.TurnPillShown(2));
  EXPECT_FALSE(t.TurnPillShown(1));
  // The bot's clock starts from the same 20 s as a person's turn, though the wait below gives the
  // bot only 6 s to play.
  EXPECT_EQ(ClockTable::TextIn(t.TurnPill(2)), TurnClocks::TurnText(20 - t.mine().StepElapsed()));
  EXPECT_FALSE(t.OnzeTimer()->activeSelf());
  EXPECT_FALSE(t.TrucoTimer()->activeSelf());
  const int played = t.tc().state().seats[1].cardCount;
  ASSERT_TRUE(t.Until([&] { return t.tc().state().seats[1].cardCount < played; }, 6));
  EXPECT_NE(t.clocks().turnSeat(), 2);
  EXPECT_FALSE(t.TurnPillShown(2));
}

// A call the local seat must answer: the answer panel's clock shows ten
// seconds going down, the turn clock gives way; unanswered, the table runs
// from the call and the panel's clock goes with the panel.
TEST(TurnClocksTest, TheAnswerPanelsClockCountsDownAndGoesWithThePanel) {
  ClockTable t({1, 2}, 1);
  OnlineTable& caller = t.room.table(0);
  // Set before the first frame, so that seat 1's first act can be the call made below.
  caller.holdLocal = true;
  caller.SetAutoplay(false);
  // Seat 1 calls truco on its first turn.
  ASSERT_TRUE(t.Until([&] {
    // The tests before Decide keep it from being tried outside seat 1's turn. Its true result ends
    // the wait, so an accepted call is not made twice.
    return caller.state().phase == TrucoPhase::Play && caller.state().CurrentSeat() == 1 &&
           caller.Decide(TrucoAction::Make(TrucoAction::CallTruco, 1, 0));
  }));
  ASSERT_TRUE(t.Until([&] { return t.TrucoTimer()->activeInHierarchy(); }, 10));
  EXPECT_TRUE(t.ui().panelTrucar->activeSelf());
  // Seat 0 means that no turn clock is running.
  EXPECT_EQ(t.clocks().turnSeat(), 0);
  const double answer = t.mine().options().trucoSeconds;
  auto text = [&] { return ClockTable::TextIn(t.TrucoTimer()); };
  EXPECT_EQ(text(), TurnClocks::PanelText(answer - t.mine().StepElapsed()));
  const std::string before = text();
  const int timeouts = t.mine().timeouts();
  for (int i = 0; i < 60; ++i) t.Frame();  // 3 s
  ASSERT_TRUE(t.TrucoTimer()->activeInHierarchy());
  EXPECT_EQ(text(), TurnClocks::PanelText(answer - t.mine().StepElapsed()));
  // Exactly 3 holds despite the rounding, because three whole seconds leave the fraction as it
  // was: 9.6 and 6.6 left show as 10 and 7.
  EXPECT_EQ(std::stoi(before) - std::stoi(text()), 3);
  EXPECT_NEAR(t.TrucoTimer()->GetComponent<engine::Image>()->fillAmount,
              (answer - t.mine().StepElapsed()) / answer, 1e-4);
  t.Screenshot("online-truco-clock.png");

  ASSERT_TRUE(t.Until([&] { return t.mine().timeouts() > timeouts; }, answer));
  ASSERT_TRUE(t.Until([&] { return !t.ui().panelTrucar->activeSelf(); }, 5));
  t.Frame();
  // Asks for activeSelf because under a closed panel activeInHierarchy would be false even if the
  // timer had been left on.
  EXPECT_FALSE(t.TrucoTimer()->activeSelf());
  // The screen may still be playing out what the table has decided, so it catches up before the
  // two are compared.
  ASSERT_TRUE(t.Until([&] { return t.driver->CaughtUp(); }, 5));
  EXPECT_EQ(t.driver->Mismatch(), "");
}

// Offline the same screen has no clock at all.
TEST(TurnClocksTest, OfflineShowsNoClock) {
  engine::Engine engine{engine::EngineOptions{.seed = 3}};
  MatchSceneOptions o;
  o.settings = MatchSettings{.qntPlayers = 1, .melhorDe = 1, .modalidade = 1};
  o.fastMode = true;
  MatchScene scene = MatchScene::Build(o);
  MatchView::Dress(scene);
  // Stops where seat 1 is awaited, the moment at which an online screen would show a turn clock.
  ASSERT_TRUE(engine.StepUntil([&] { return scene.trucoController->Awaits(1); }, 20000, kFrame));
  bool pill = false;
  // The pill must be absent from the canvas, whereas the two panel timers do exist offline and
  // only have to be switched off.
  scene.mainCanvas->Visit([&](const Object& obj) {
    pill = pill || obj.name() == TurnClocks::kTurnPill;
    return true;
  });
  EXPECT_FALSE(pill);
  EXPECT_FALSE(scene.interfaceController->panelOnze->Find("Timer")->activeSelf());
  EXPECT_FALSE(scene.interfaceController->panelTrucar->Find("Panel")->Find("Timer")->activeSelf());
}

}  // namespace
}  // namespace truco

// What a player reads off the table at a glance: the turned card upright
// beside the pile, the hand's manilhas marked, the turn said in words, and
// balloons clear of every face and every button.
#include "game/screens/match/SeatView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/screens/match/BalloonController.h"
#include "game/screens/match/HandView.h"
#include "tests/game/screens/match/MatchScreenFixture.h"

namespace truco::testing {
namespace {

struct Box {
  engine::Vec2 min, max;
  bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
  engine::Vec2 Centre() const { return (min + max) * 0.5f; }
};

// The object's rect on the canvas (the box around its turned corners).
Box WorldBox(engine::Object* o) {
  engine::RectTransform& rt = o->rectTransform();
  const engine::Affine2 m = rt.LocalToWorld();
  const engine::Vec2 a = rt.rectMin(), b = rt.rectMax();
  Box box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (engine::Vec2 c : {a, b, engine::Vec2{a.x, b.y}, engine::Vec2{b.x, a.y}}) {
    const engine::Vec2 p = m.Apply(c);
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

std::string PathOf(const engine::Object* o) {
  std::string path = o->name();
  for (o = o->parent(); o; o = o->parent()) path = o->name() + "/" + path;
  return path;
}

bool Inside(const engine::Object* o, const engine::Object* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

class TableLooks : public ::testing::TestWithParam<int> {};

TEST_P(TableLooks, TheTurnedCardStandsUprightBesideThePile) {
  MatchScreenFixture f({.qntPlayers = GetParam(), .seed = 7});
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.Frames(2);
  engine::Object* vira = nullptr;
  std::vector<engine::Object*> pile;
  for (auto& ref : f.view->listDeckCardsObjs)
    if (engine::Object* card = ref.get()) (card->name() == "Vira" ? vira : pile.emplace_back(card)) = card;
  ASSERT_NE(vira, nullptr);
  ASSERT_FALSE(pile.empty());
  EXPECT_EQ(vira->rectTransform().localEulerAngles.z, 0) << "upright";
  const Box turned = WorldBox(vira);
  EXPECT_GE(turned.max.x - turned.min.x, 100) << "whole, large enough to read";
  for (engine::Object* card : pile) {
    const Box b = WorldBox(card);
    EXPECT_FALSE(turned.Overlaps(b)) << "the pile covers none of it";
    EXPECT_LT(std::abs(turned.Centre().x - b.Centre().x), 160) << "beside the pile";
    EXPECT_LT(std::abs(turned.Centre().y - b.Centre().y), 40);
  }
}

TEST_P(TableLooks, TheTurnIsSaidInWordsOnlyOnThePlayersTurn) {
  MatchScreenFixture f({.qntPlayers = GetParam(), .seed = 2});
  ASSERT_TRUE(f.RunUntil([&] { return f.TableReady() && !f.LocalTurn() && f.tc().state().phase == TrucoPhase::Play; }));
  engine::Object* words = SeatView::Of(f.tc().Seat(1))->playerTurn->Find(SeatView::kTurnWords);
  ASSERT_NE(words, nullptr);
  f.Frames(1);
  EXPECT_FALSE(words->activeInHierarchy());
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.Frames(1);
  EXPECT_TRUE(words->activeInHierarchy());
  EXPECT_EQ(words->GetComponent<engine::Text>()->text, "Sua vez");
  // Beside the glow, covering neither the portrait nor the hand.
  EXPECT_FALSE(WorldBox(words).Overlaps(WorldBox(SeatView::Of(f.tc().Seat(1))->imgPlayer->gameObject())));
  for (engine::Object* card : f.HandCards()) EXPECT_FALSE(WorldBox(words).Overlaps(WorldBox(card)));
}

TEST_P(TableLooks, OnlyTheHandsManilhasCarryTheMark) {
  int marked = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    MatchScreenFixture f({.qntPlayers = GetParam(), .seed = seed});
    ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn() && f.HandCards().size() == 3; }));
    f.Frames(2);
    for (engine::Object* card : f.HandCards()) {
      const Card& c = card->GetComponent<CardSettings>()->card;
      engine::Object* mark = card->Find(HandView::kManilhaMark);
      EXPECT_EQ(mark != nullptr, HandView::IsManilha(c)) << c.GetCardStr() << " seed " << seed;
      if (mark) {
        ++marked;
        EXPECT_TRUE(mark->activeInHierarchy());
      }
    }
  }
  EXPECT_GT(marked, 0) << "no hand of these seeds held a manilha";
}

// Every balloon, at every seat, against every face and every button drawn
// under it (the panels' too, shown or not: a panel may open while a balloon
// shows). The panels' layer is drawn over the balloons, so what it holds is
// never covered; the test keeps that true as well.
TEST_P(TableLooks, BalloonsCoverNoFaceAndNoButton) {
  MatchScreenFixture f({.qntPlayers = GetParam(), .seed = 1});
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.Frames(2);
  std::vector<std::pair<std::string, Box>> keepClear;
  for (PlayerBehaviour* seat : f.tc().players)
    if (engine::Image* face = SeatView::Of(seat)->imgPlayer)
      keepClear.emplace_back(PathOf(face->gameObject()), WorldBox(face->gameObject()));
  std::vector<engine::Object*> balloons;
  for (PlayerBehaviour* seat : f.tc().players)
    if (BalloonController* b = SeatView::Of(seat)->ballonController) balloons.push_back(b->gameObject());
  ASSERT_EQ(balloons.size(), f.tc().players.size());
  // Drawing order: a tree is drawn depth first, so what comes before a
  // balloon lies under it.
  std::map<const engine::Object*, int> order;
  engine::Object* canvas = f.scene.mainCanvas;
  canvas->Visit([&](const engine::Object& o) {
    order.emplace(&o, int(order.size()));
    return true;
  });
  const int firstBalloon = order.at(balloons.front());
  for (engine::Object* b : balloons) ASSERT_LT(order.at(b), order.at(f.ui().gameObject())) << "panels are drawn over balloons";
  for (engine::Button* b : canvas->GetComponentsInChildren<engine::Button>(true)) {
    engine::Object* o = b->gameObject();
    const bool ownOrCard = std::any_of(balloons.begin(), balloons.end(), [&](auto* bl) { return Inside(o, bl); }) ||
                           o->GetComponent<CardSettings>();
    if (!ownOrCard && order.at(o) < firstBalloon) keepClear.emplace_back(PathOf(o), WorldBox(o));
  }
  for (engine::Object* balloon : balloons) {
    const Box box = WorldBox(balloon);
    for (const auto& [what, clear] : keepClear)
      EXPECT_FALSE(box.Overlaps(clear)) << PathOf(balloon) << " covers " << what;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTableSize, TableLooks, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace truco::testing

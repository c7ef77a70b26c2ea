// Two matches in one process run with their own settings and deck: nothing
// class-wide carries one match's state into the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/match/Deck.h"
#include "game/match/DesafiosController.h"
#include "game/match/MatchContext.h"
#include "game/match/MatchObserver.h"
#include "game/match/MatchScene.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Engine.h"

namespace truco {
namespace {

// Every deal a match made, and how its games ended.
struct DealLog : MatchObserver {
  std::vector<Deal> deals;
  int team1Games = -1, team2Games = -1;
  void OnDeal(const Deal& d) override { deals.push_back(d); }
  void OnMatchEnd(int, int a, int b) override { team1Games = a, team2Games = b; }
};

struct Table {
  MatchSettings settings;
  DealLog log;
  MatchScene scene;
};

void ExpectDealsOf(const Table& t) {
  std::set<std::string> deck;
  for (const Card& c : Deck::BuildNaturalOrder(t.settings.modalidade)) deck.insert(c.GetCardStr());
  SCOPED_TRACE("modalidade=" + std::to_string(t.settings.modalidade));
  ASSERT_FALSE(t.log.deals.empty());
  for (const auto& d : t.log.deals) {
    ASSERT_EQ(int(d.cards.size()), 2 * t.settings.qntPlayers);
    std::set<std::string> seen{d.vira};
    EXPECT_TRUE(deck.count(d.vira)) << d.vira;
    for (const auto& hand : d.cards)
      for (const std::string& card : hand) {
        EXPECT_TRUE(deck.count(card)) << card << " is not in this match's deck";
        EXPECT_TRUE(seen.insert(card).second) << card << " dealt twice in hand " << d.hand;
      }
  }
  const int best = std::max(t.log.team1Games, t.log.team2Games);
  EXPECT_EQ(best, t.settings.melhorDe / 2 + 1);
}

TEST(MatchContext, TwoMatchesAtOnceKeepTheirOwnSettingsAndDeck) {
  // The menu's façade says something else again: neither match may read it.
  DesafiosController::qntPlayers = 2;
  DesafiosController::melhorDe = 5;
  DesafiosController::modalidade = 1;
  engine::EngineOptions eo;
  eo.seed = 11;
  engine::Engine engine(std::move(eo));
  Table tables[2];
  tables[0].settings = {.qntPlayers = 1, .melhorDe = 1, .modalidade = 3};
  tables[1].settings = {.qntPlayers = 3, .melhorDe = 3, .modalidade = 2};
  for (Table& t : tables) {
    MatchSceneOptions o;
    o.fastMode = true;
    o.autoPlayer = true;
    o.observer = &t.log;
    o.settings = t.settings;
    t.scene = MatchScene::Build(o);
  }
  ASSERT_NE(tables[0].scene.context, tables[1].scene.context);
  ASSERT_TRUE(engine.StepUntil(
      [&] { return tables[0].scene.trucoController->matchOver() && tables[1].scene.trucoController->matchOver(); },
      4'000'000, 0.05));
  for (const Table& t : tables) {
    EXPECT_EQ(t.scene.trucoController->SeatCount(), 2 * t.settings.qntPlayers);
    ExpectDealsOf(t);
  }
  DesafiosController::qntPlayers = 3;
  DesafiosController::melhorDe = 3;
}

TEST(MatchContext, WithoutSettingsAMatchTakesTheMenusOnce) {
  DesafiosController::qntPlayers = 2;
  DesafiosController::melhorDe = 1;
  DesafiosController::modalidade = 3;
  engine::Engine engine(engine::EngineOptions{});
  MatchScene scene = MatchScene::Build({});
  DesafiosController::qntPlayers = 3;
  DesafiosController::melhorDe = 3;
  DesafiosController::modalidade = 1;
  const MatchSettings& s = scene.trucoController->settings();
  EXPECT_EQ(s.qntPlayers, 2);
  EXPECT_EQ(s.melhorDe, 1);
  EXPECT_EQ(s.modalidade, 3);
  EXPECT_EQ(scene.trucoController->cardDeck().gameMode, 3);
}

}  // namespace
}  // namespace truco
